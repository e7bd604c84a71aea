// Every message box and question of the updater goes through this interface: on screen
// (Qt), on the console (no display, or TORVIK_UI=console) or to a test double.
#pragma once

#include <string>

#include "run/styled_text.h"

namespace torvik {

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // Modal boxes with an OK button. Texts may hold "\r\n" line breaks.
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // A confirmation with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A request with the buttons OK and Cancel; true for OK.
    virtual bool AskOkCancel(const std::string& text) = 0;
    // The versions dialog with this text: true when the user chose "Atualizar Sistema",
    // false for "Não Atualizar Agora" or the close box.
    virtual bool ShowVersions(const StyledText& text) = 0;
    // One more line after a box for whoever reads the console, saying what lay under it;
    // on screen the box stays as it is, so by default nothing is shown.
    virtual void ShowDiagnosis(const std::string& /*text*/) {}
};

}  // namespace torvik
