// In-process stand-ins for the user and the application object: they record every box
// and request, and answer questions from a list.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "run/application_control.h"
#include "run/progress_display.h"
#include "run/user_interaction.h"

namespace torvik::testing {

class RecordingInteraction : public UserInteraction {
public:
    struct Box {
        std::string kind;  // "error", "information", "question" (Yes/No), "request" (OK/Cancel), "diagnosis",
                           // "versions" (the versions dialog)
        std::string text;
        bool operator==(const Box&) const = default;
    };

    void ShowError(const std::string& text) override { boxes.push_back({"error", text}); }
    void ShowInformation(const std::string& text) override { boxes.push_back({"information", text}); }
    void ShowDiagnosis(const std::string& text) override { boxes.push_back({"diagnosis", text}); }
    bool AskYesNo(const std::string& text) override
    {
        boxes.push_back({"question", text});
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return yes;
    }

    // The versions dialog: recorded with its plain text (and kept whole in `versions`),
    // answered like a question.
    bool ShowVersions(const StyledText& text) override
    {
        versions = text;
        boxes.push_back({"versions", text.PlainText()});
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return yes;
    }

    bool AskOkCancel(const std::string& text) override
    {
        boxes.push_back({"request", text});
        const bool ok = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return ok;
    }

    std::vector<Box> boxes;
    std::deque<bool> answers;  // true for Yes, OK or "Atualizar Sistema"; the other when the list is empty
    StyledText versions;       // the last versions dialog's text
};

class RecordingApplication : public ApplicationControl {
public:
    void Terminate() override { ++terminations; }
    void CloseMainWindow() override { ++mainWindowCloses; }
    void HideMainWindow() override { ++mainWindowHides; }
    void SetErrorHandler(ErrorHandler handler) override { errorHandler = std::move(handler); }
    void SetExitStatus(ExitStatus status) override { exitStatus = status; }

    int terminations = 0;
    int mainWindowCloses = 0;
    int mainWindowHides = 0;
    ErrorHandler errorHandler;
    ExitStatus exitStatus = ExitStatus::Normal;
};

// The progress window as the transfer drives it: what it showed, in order.
class RecordingProgress : public ProgressDisplay {
public:
    void ShowFile(const std::string& fileName, const std::string& caption) override
    {
        files.push_back(fileName);
        captions.push_back(caption);
        bytes.emplace_back();
        visible = true;
        if (onShowFile) {
            onShowFile(fileName);
        }
    }
    void ShowBytes(uint64_t done, uint64_t total) override
    {
        if (!bytes.empty()) {
            bytes.back().push_back({done, total});
        }
        if (onBytes) {
            onBytes(done, total);
        }
    }
    void Hide() override
    {
        visible = false;
        ++hides;
    }
    void Close() override
    {
        visible = false;
        ++closes;
    }

    struct Step {
        uint64_t done;
        uint64_t total;
    };
    std::vector<std::string> files;
    std::vector<std::string> captions;
    std::vector<std::vector<Step>> bytes;  // per file shown
    bool visible = false;
    int hides = 0;
    int closes = 0;
    // What a test does as a file is shown or bytes arrive (stop a server half-way, …).
    std::function<void(const std::string& fileName)> onShowFile;
    std::function<void(uint64_t done, uint64_t total)> onBytes;
};

}  // namespace torvik::testing
