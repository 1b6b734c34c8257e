/*
 * Keeps alerts in a list under one mutex, so that code under test may report from its own threads
 * while the test reads. Both getters hand out copies, which later reports do not change.
 */
#pragma once

#include "model/catalogue/AlertBase.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

/** An alert target that remembers every report, in order, instead of
    showing it. Any thread. */
class RecordingAlert : public AlertBase
{
public:
    struct Report
    {
        AlertType type;
        std::string message;
    };

    void showAlert (AlertType type, std::string message) override
    {
        const std::lock_guard<std::mutex> lock (reportsLock);
        reports.push_back ({ type, std::move (message) });
    }

    std::vector<Report> getReports() const
    {
        const std::lock_guard<std::mutex> lock (reportsLock);
        return reports;
    }

    /* Reads through getReports, which locks and unlocks by itself; taking the non-recursive mutex
       here as well would deadlock. */
    std::vector<std::string> getMessages() const
    {
        std::vector<std::string> messages;

        for (const auto& report : getReports())
            messages.push_back (report.message);

        return messages;
    }

private:
    mutable std::mutex reportsLock;
    std::vector<Report> reports;
};
