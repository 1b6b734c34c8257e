/*
 * Pairs alert kinds with their titles and supplies the do-nothing reporter that derived classes
 * override to show messages.
 */
#include "AlertBase.h"

std::string alertTitle (AlertType type)
{
    switch (type)
    {
        case AlertType::UnknownSampleType:     return "Unknow Sample Type";
        case AlertType::UnreferencedAudioFile: return "Unreferenced Audio File";
        case AlertType::JsonError:             return "Json Error";
    }

    return {};
}

void AlertBase::showAlert (AlertType, std::string)
{
}
