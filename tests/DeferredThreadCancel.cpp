// The thread-sanitizer test executable's own pthread_setcanceltype (exported,
// tests/CMakeLists.txt, so that libraries loaded at run time find it first).
//
// libjack, which the framework loads when it opens a JACK device, puts its
// threads on asynchronous cancellation and cancels its client thread on every
// jack_deactivate. An asynchronous cancel may land while the thread runs in
// the sanitizer's runtime and holds the runtime's thread registry; the thread
// then unwinds into the runtime's thread-exit path, which waits for the
// registry it still holds, and the test hangs in the framework's device close
// (seen under load: a device open that failed and closed again). Here every
// thread stays on deferred cancellation, so libjack's client thread goes where
// it waits for its server, a cancellation point the runtime handles.

#include <dlfcn.h>
#include <pthread.h>

extern "C" int pthread_setcanceltype (int, int* oldType)
{
    using Function = int (*) (int, int*);
    static const auto next = reinterpret_cast<Function> (::dlsym (RTLD_NEXT, "pthread_setcanceltype"));

    return next != nullptr ? next (PTHREAD_CANCEL_DEFERRED, oldType) : 0;
}
