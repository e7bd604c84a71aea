// torvik-render-windows: draws the updater's three windows into PNG files, for review and
// for tests.
//
//   torvik-render-windows OUTPUT_FOLDER [APPLICATION_FOLDER]
//
// APPLICATION_FOLDER is where the splash window looks for splash.jpg (default: this
// program's folder). Writes splash.png, progress.png and versions.png. Draws off screen
// unless QT_QPA_PLATFORM names a platform (xcb under Xvfb: the pictures are then taken
// from the display).

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/cli/command_line.h"
#include "platform/process.h"
#include "ui/console_interaction.h"
#include "ui/frm_exibe_versoes.h"
#include "ui/frm_progress_bar.h"
#include "ui/frm_splash.h"
#include "versions/version_check.h"

namespace {

// A versions text written by the version check's own code, from a sample history.
torvik::StyledText SampleVersions()
{
    torvik::StyledText text;
    torvik::AddComponentSection(text, "Vendas.exe", "01.002.00340",
                                {{"01.002.00345", "2026-11-10",
                                  "Correção no cálculo de descontos por volume.\r\nRelatório de vendas por região."},
                                 {"01.002.00342", "2026-10-02", "Impressão do cupom em duas vias."}});
    torvik::AddComponentSection(text, "Estoque.dll", "", {{"03.001.00007", "2026-09-15", "Primeira versão."}});
    torvik::AddComponentSection(text, "Relatorio.rpt", "02.000.00001", {});
    return text;
}

const kit::cli::Program kProgram{
    .name = "torvik-render-windows",
    .summary =
        "Draws the updater's three windows into PNG files (splash.png, progress.png, versions.png),\n"
        "for review and for tests: off screen, or on the display when QT_QPA_PLATFORM names one\n"
        "(xcb under Xvfb), as that display shows them.",
    .arguments = {{"OUTPUT_FOLDER", "the folder that receives the pictures"},
                  {"APPLICATION_FOLDER",
                   "where the splash window looks for splash.jpg (default: this program's folder)",
                   kit::cli::Arity::Optional}},
    .exitCodes = {{0, "the three pictures were written"}, {1, "a picture could not be written"}},
};

// The window as drawn: off screen, the widget's own rendering; on a display (Xvfb
// included), what the display shows in the window's place.
bool Save(QWidget& window, const std::string& path)
{
    window.show();
    QApplication::processEvents();
    QPixmap picture;
    if (QGuiApplication::platformName() != QStringLiteral("offscreen") && window.screen() != nullptr) {
        // The display maps the window in its own time; until then a grab shows no drawing.
        QElapsedTimer waited;
        waited.start();
        while (!window.windowHandle()->isExposed() && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        window.repaint();
        QApplication::sync();
        picture = window.screen()->grabWindow(window.winId());
    }
    if (picture.isNull()) {
        picture = window.grab();
    }
    const bool saved = picture.save(QString::fromStdString(path), "PNG");
    if (!saved) {
        std::fprintf(stderr, "torvik-render-windows: cannot write %s\n", path.c_str());
    }
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    const kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a platform named by the caller (xcb under Xvfb) is kept
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const std::string output = line.Operands()[0] + "/";
    std::string folder = line.Operands().size() > 1 ? line.Operands()[1] : torvik::platform::ApplicationFolder();
    if (folder.back() != '/') {
        folder += '/';
    }

    torvik::GlobalState state;
    torvik::ConsoleInteraction user("", stderr);
    torvik::TfrmSplash splash(folder);
    splash.setWindowTitle(QStringLiteral("ExecTorvik"));
    torvik::TfrmProgressBar progress(state, user);
    progress.setWindowTitle(QString::fromUtf8("Atualização do Sistema - Vendas.exe"));
    progress.ProgressBar1->setValue(40);
    progress.Animate1->Stop();
    progress.Animate1->SetFrame(13);
    torvik::TfrmExibe_versoes versions;
    versions.SetText(SampleVersions());

    const bool ok = Save(splash, output + "splash.png") && Save(progress, output + "progress.png") &&
                    Save(versions, output + "versions.png");
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    return ok ? 0 : 1;
}
