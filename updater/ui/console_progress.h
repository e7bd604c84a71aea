// The transfer's progress on a terminal: one line on standard error, rewritten in place
// as the bytes arrive ("Atualizando "x.dll"  42%"), beside the progress window, which
// still gets every call. Used in console mode when standard error is a terminal, so that
// a long transfer over ssh is seen to move.
#pragma once

#include <cstdio>
#include <string>

#include "run/progress_display.h"

namespace torvik {

class ConsoleProgress : public ProgressDisplay {
public:
    ConsoleProgress(ProgressDisplay& window, FILE* output) : window_(window), output_(output) {}
    ~ConsoleProgress() override { EndLine(); }
    ConsoleProgress(const ConsoleProgress&) = delete;
    ConsoleProgress& operator=(const ConsoleProgress&) = delete;

    void ShowFile(const std::string& fileName, const std::string& caption) override;
    void ShowBytes(uint64_t done, uint64_t total) override;
    void Hide() override;
    void Close() override;

private:
    void Print(int percent);
    void EndLine();

    ProgressDisplay& window_;
    FILE* output_;
    std::string caption_;
    int percent_ = -1;
    bool lineOpen_ = false;
};

}  // namespace torvik
