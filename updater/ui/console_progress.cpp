#include "ui/console_progress.h"

namespace torvik {

void ConsoleProgress::ShowFile(const std::string& fileName, const std::string& caption)
{
    window_.ShowFile(fileName, caption);
    EndLine();
    caption_ = caption;
    percent_ = -1;
    Print(0);
}

void ConsoleProgress::ShowBytes(uint64_t done, uint64_t total)
{
    window_.ShowBytes(done, total);
    if (total > 0) {
        Print(static_cast<int>(std::min(done, total) * 100 / total));
    }
}

void ConsoleProgress::Hide()
{
    window_.Hide();
    EndLine();
}

void ConsoleProgress::Close()
{
    window_.Close();
    EndLine();
}

void ConsoleProgress::Print(int percent)
{
    if (percent == percent_) {
        return;
    }
    percent_ = percent;
    std::fprintf(output_, "\r%s %3d%%", caption_.c_str(), percent);
    std::fflush(output_);
    lineOpen_ = true;
}

void ConsoleProgress::EndLine()
{
    if (lineOpen_) {
        std::fputc('\n', output_);
        std::fflush(output_);
        lineOpen_ = false;
    }
}

}  // namespace torvik
