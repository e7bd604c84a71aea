// TfrmProgressBar: the small window that shows each component being transferred, with
// a button that asks to cancel the update.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <string>

#include "run/global_state.h"
#include "run/progress_display.h"
#include "run/user_interaction.h"
#include "ui/file_copy_animation.h"

namespace torvik {

class TfrmProgressBar : public QDialog, public ProgressDisplay {
public:
    static constexpr int kDesignWidth = 403;
    static constexpr int kDesignHeight = 156;
    static constexpr const char* kCancelQuestion = "Deseja realmente cancelar a atualização?";

    // Created hidden, without owner; the cancel question goes to user and its answer
    // to state.CancelRequested.
    TfrmProgressBar(GlobalState& state, UserInteraction& user);

    FileCopyAnimation* Animate1;
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QPushButton* btnCancelar;

    std::string FileName;  // the file being transferred

    void btnCancelarClick();

    void ShowFile(const std::string& fileName, const std::string& caption) override;
    void ShowBytes(uint64_t done, uint64_t total) override;
    void Hide() override;
    void Close() override;

private:
    void FormCreate();

    QElapsedTimer sinceMessages_;  // messages are let through at most every few milliseconds
    GlobalState& state_;
    UserInteraction& user_;
};

}  // namespace torvik
