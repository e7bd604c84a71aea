/*
 * Tests the three windows: the splash, the progress window and the versions dialog. They check the
 * designed sizes and geometry, and that the splash loads a splash.jpg from its folder or falls
 * back to its built-in picture. They also cover the close signal and self-deletion, the cancel
 * confirmation through a recording interaction, and the dialog's anchoring, height from its line
 * count, styled text and button results. BuiltInPicture and Jpeg build reference data, and
 * KeepConsoleMessage collects the Qt messages sent while a splash is built.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "support/recording_interaction.h"
#include "ui/frm_exibe_versoes.h"
#include "ui/frm_progress_bar.h"
#include "ui/frm_splash.h"

namespace torvik {
namespace {

using kit::testing::ScratchFolder;

// The picture a splash shows when its folder has no splash.jpg; it is the reference that a damaged
// file must leave in place.
QImage BuiltInPicture()
{
    ScratchFolder empty;
    TfrmSplash splash(empty.Folder());
    // The splash lives on the stack here, and a splash deletes itself on close by default (see
    // ClosingItIsReported), so that is turned off.
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    return splash.Image1->Picture();
}

// Encodes a solid-colour picture of the given size as JPEG bytes in memory, giving a valid
// splash.jpg to write, whole or cut short.
std::string Jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

TEST(SplashWindow, IsABorderlessPictureOfTheDesignedSize)
{
    ScratchFolder folder;
    TfrmSplash splash(folder.Folder());
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    // 496x264 is the size used when no readable splash.jpg is present.
    EXPECT_EQ(splash.size(), QSize(496, 264));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    splash.show();
    // Geometry is checked after show so that the panel and image have been laid out.
    EXPECT_EQ(splash.Panel1->geometry(), QRect(0, 0, 496, 264));
    EXPECT_EQ(splash.Image1->geometry(), QRect(2, 2, 492, 260));  // inside the panel's 2-pixel bevel
    EXPECT_FALSE(splash.Image1->Picture().isNull());
}

// A readable splash.jpg sets both the window and the picture to its own size, here 640x480 instead
// of 496x264.
TEST(SplashWindow, TakesTheSizeOfASplashJpgBesideTheProgram)
{
    ScratchFolder folder;
    folder.Write("splash.jpg", Jpeg(640, 480));
    TfrmSplash splash(folder.Folder());
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(splash.size(), QSize(640, 480));
    EXPECT_EQ(splash.Image1->Picture().size(), QSize(640, 480));
}

// Qt messages that reach the program's handler while a test body runs.
std::vector<QString> consoleMessages;

// Collects a message instead of printing it; installed only while a splash is being built.
void KeepConsoleMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    consoleMessages.push_back(message);
}

TEST(SplashWindow, ADamagedSplashJpgKeepsTheBuiltInPictureWithoutAMessage)
{
    const QImage builtIn = BuiltInPicture();
    const std::string jpeg = Jpeg(640, 480);
    // Half the file, all but the last 40 bytes, the first 20 bytes, text that is no picture, and
    // an empty file; each must leave the default size and the built-in picture.
    for (const std::string& damaged : {jpeg.substr(0, jpeg.size() / 2), jpeg.substr(0, jpeg.size() - 40),
                                       jpeg.substr(0, 20), std::string("not a picture at all"), std::string()}) {
        ScratchFolder folder;
        folder.Write("splash.jpg", damaged);
        consoleMessages.clear();
        // The handler covers only the constructor, and the previous one is restored before any
        // expectation, so test output still reaches the console.
        const QtMessageHandler previous = qInstallMessageHandler(KeepConsoleMessage);
        TfrmSplash splash(folder.Folder());
        qInstallMessageHandler(previous);
        splash.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(splash.size(), QSize(496, 264)) << damaged.size() << " bytes";
        EXPECT_EQ(splash.Image1->Picture(), builtIn) << damaged.size() << " bytes";
        // gtest streams the message only when the expectation fails, so front() is called only on
        // a non-empty vector.
        EXPECT_TRUE(consoleMessages.empty()) << consoleMessages.front().toStdString();
    }
}

TEST(SplashWindow, ClosingItIsReported)
{
    ScratchFolder folder;
    // Heap-allocated with WA_DeleteOnClose left as it is, so closing should free it; the QPointer
    // becomes null once the object is deleted.
    auto* splash = new TfrmSplash(folder.Folder());
    int closed = 0;
    QObject::connect(splash, &TfrmSplash::Closed, [&] { ++closed; });
    QPointer<TfrmSplash> alive(splash);
    splash->show();
    splash->close();
    EXPECT_EQ(closed, 1);
    // Deletion on close is posted as a DeferredDelete event; sending those events runs it without
    // an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the splash window is freed when closed";
}

// state and user are declared before window, so they are built before it and destroyed after it,
// outliving the window that refers to them.
class ProgressWindow : public ::testing::Test {
protected:
    GlobalState state;
    testing::RecordingInteraction user;
    TfrmProgressBar window{state, user};
};

TEST_F(ProgressWindow, HasTheDesignedLayout)
{
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Atualização do Sistema"));
    EXPECT_EQ(window.size(), QSize(403, 156));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Building the window does not show it, though its animation is already running (last check).
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Animate1->geometry(), QRect(16, 8, 272, 60));
    EXPECT_EQ(window.Label1->pos(), QPoint(12, 76));
    EXPECT_EQ(window.Label1->text(), QString::fromUtf8("Aguarde enquanto os arquivos são transferidos ..."));
    EXPECT_EQ(window.ProgressBar1->geometry(), QRect(12, 92, 273, 16));
    EXPECT_EQ(window.ProgressBar1->minimum(), 0);
    EXPECT_EQ(window.ProgressBar1->maximum(), 100);
    EXPECT_EQ(window.ProgressBar1->value(), 0);
    EXPECT_EQ(window.btnCancelar->geometry(), QRect(300, 88, 75, 25));
    EXPECT_EQ(window.btnCancelar->text(), QStringLiteral("Cancelar"));
    EXPECT_TRUE(window.btnCancelar->isDefault());
    EXPECT_TRUE(window.Animate1->Active());
}

TEST_F(ProgressWindow, CancelAnsweredNoChangesNothing)
{
    window.show();
    // One queued answer: No to the confirmation question.
    user.answers = {false};
    window.btnCancelar->click();
    EXPECT_FALSE(state.CancelRequested);
    EXPECT_TRUE(window.isVisible());
    // The recorded box shows that the question was asked once, as a "question" kind, with this
    // exact text.
    EXPECT_EQ(
        user.boxes,
        (std::vector<testing::RecordingInteraction::Box>{{"question", "Deseja realmente cancelar a atualização?"}}));
}

TEST_F(ProgressWindow, CancelAnsweredYesRequestsCancellationAndStaysOpen)
{
    window.show();
    // Yes only sets the shared cancellation flag; the window stays visible.
    user.answers = {true};
    window.btnCancelar->click();
    EXPECT_TRUE(state.CancelRequested);
    EXPECT_TRUE(window.isVisible());
}

TEST(VersionsDialog, HasTheDesignedLayout)
{
    TfrmExibe_versoes dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Atualizações do Sistema"));
    EXPECT_EQ(dialog.size(), QSize(454, 373));
    EXPECT_EQ(dialog.minimumSize(), QSize(306, 193));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    // One line of text makes show pick the smallest height, so the designed size is restored with
    // resize and processEvents before the layout is checked.
    dialog.rchDesc_Versoes->setPlainText("x");
    dialog.show();
    dialog.resize(454, 373);
    QCoreApplication::processEvents();

    EXPECT_EQ(dialog.Panel5->geometry(), QRect(0, 0, 454, 41));
    EXPECT_EQ(dialog.pnlSistema->height(), 16);
    EXPECT_EQ(dialog.pnlSistema->Caption(), QString::fromUtf8("Seu sistema está desatualizado. "));
    EXPECT_EQ(dialog.pnlSugestao->Caption(), QString::fromUtf8(" É altamente recomendado que você o atualize."));
    EXPECT_EQ(dialog.pnlSistema->font().family(), QStringLiteral("Trebuchet MS"));
    EXPECT_TRUE(dialog.pnlSistema->font().bold());
    EXPECT_EQ(dialog.pnlSistema->font().pixelSize(), 13);
    EXPECT_EQ(dialog.Panel4->geometry(), QRect(0, 373 - 36, 454, 36));
    // Panel2 fills what the top panel (41) and bottom panel (36) leave: 373 - 41 - 36 = 296
    // pixels.
    EXPECT_EQ(dialog.Panel2->geometry(), QRect(0, 41, 454, 373 - 41 - 36));
    EXPECT_EQ(dialog.btnAtualizar->geometry(), QRect(304, 4, 135, 28));
    EXPECT_EQ(dialog.btnNaoAtualizar->geometry(), QRect(160, 4, 138, 28));
    EXPECT_EQ(dialog.btnAtualizar->text(), QStringLiteral("Atualizar Sistema"));
    EXPECT_TRUE(dialog.btnAtualizar->font().bold());
    EXPECT_EQ(dialog.btnNaoAtualizar->text(), QString::fromUtf8("Não Atualizar Agora"));
    EXPECT_TRUE(dialog.rchDesc_Versoes->isReadOnly());
    EXPECT_EQ(dialog.rchDesc_Versoes->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(dialog.rchDesc_Versoes->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(dialog.rchDesc_Versoes->font().pixelSize(), 12);
    EXPECT_TRUE(dialog.rchDesc_Versoes->currentCharFormat().font().bold());
}

TEST(VersionsDialog, ButtonsKeepTheirDistanceFromTheRightEdge)
{
    TfrmExibe_versoes dialog;
    dialog.show();
    dialog.resize(600, 400);
    QCoreApplication::processEvents();
    // Widening from 454 to 600 moves both buttons 146 pixels right; the taller window leaves their
    // y at 4 inside the bottom panel.
    EXPECT_EQ(dialog.btnAtualizar->geometry(), QRect(304 + 146, 4, 135, 28));
    EXPECT_EQ(dialog.btnNaoAtualizar->geometry(), QRect(160 + 146, 4, 138, 28));
}

TEST(VersionsDialog, HeightOnShowFollowsTheNumberOfLines)
{
    struct Case {
        int lines;
        bool finalLineBreak;
        int height;
    };
    // One line would give 138: the dialog never gets smaller than its smallest size.
    for (const Case c :
         {Case{5, false, 210}, Case{5, true, 210}, Case{1, false, 193}, Case{21, false, 498}, Case{30, false, 500}}) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines");
        QString text;
        for (int i = 1; i <= c.lines; ++i) {
            // Lines are joined by "\n", and the last one gets one only when finalLineBreak is set.
            text += QStringLiteral("linha %1").arg(i) + (i < c.lines || c.finalLineBreak ? "\n" : "");
        }
        TfrmExibe_versoes dialog;
        dialog.rchDesc_Versoes->setPlainText(text);
        dialog.show();
        EXPECT_EQ(dialog.height(), c.height);
    }
}

// The versions text keeps each piece's style and colour, line breaks included.
TEST(VersionsDialog, ShowsEachPieceOfTheTextInItsStyleAndColour)
{
    StyledText text;
    // AddLine starts a new line and Append continues the current one, so "1.2.340" joins the
    // "Versão Corrente: " line.
    text.AddLine("  :: Vendas.exe ::", {true, false, true}, TextColor::Navy);
    text.AddLine("  Versão Corrente: ", {true, false, false}, TextColor::Blue);
    text.Append("1.2.340", {false, true, false}, TextColor::Blue);
    // The "\r\n" pairs become single line breaks in the document, and the trailing one adds no
    // line: TextLineCount is 4.
    text.AddLine("\t  Linha 1\r\n\t  Linha 2\r\n", {}, TextColor::Black);
    TfrmExibe_versoes dialog;
    dialog.SetText(text);
    const QTextDocument* document = dialog.rchDesc_Versoes->document();
    EXPECT_EQ(document->toPlainText().toStdString(),
              "  :: Vendas.exe ::\n  Versão Corrente: 1.2.340\n\t  Linha 1\n\t  Linha 2\n");
    EXPECT_EQ(dialog.TextLineCount(), 4);
    const struct {
        const char* piece;
        bool bold;
        bool italic;
        bool underline;
        QColor color;
    } cases[] = {
        {":: Vendas.exe ::", true, false, true, QColor(0, 0, 0x80)},
        {"Versão Corrente: ", true, false, false, QColor(0, 0, 0xFF)},
        {"1.2.340", false, true, false, QColor(0, 0, 0xFF)},
        {"Linha 2", false, false, false, QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        // find returns the first match, so each piece is unique in the text; a null cursor would
        // mean the text is missing.
        QTextCursor cursor = document->find(QString::fromUtf8(c.piece));
        ASSERT_FALSE(cursor.isNull());
        const QTextCharFormat format = cursor.charFormat();
        // Bold is compared as a weight of at least QFont::Bold, not as one exact weight.
        EXPECT_EQ(format.fontWeight() >= QFont::Bold, c.bold);
        EXPECT_EQ(format.fontItalic(), c.italic);
        EXPECT_EQ(format.fontUnderline(), c.underline);
        // Navy is expected as 0x000080, Blue as 0x0000FF and Black as 0x000000.
        EXPECT_EQ(format.foreground().color(), c.color);
    }
}

// Each button closes the dialog by hiding it, with Accepted for btnAtualizar and Rejected for
// btnNaoAtualizar.
TEST(VersionsDialog, ButtonsCloseWithTheirResults)
{
    TfrmExibe_versoes accept;
    accept.show();
    accept.btnAtualizar->click();
    EXPECT_EQ(accept.result(), QDialog::Accepted);
    EXPECT_FALSE(accept.isVisible());

    TfrmExibe_versoes decline;
    decline.show();
    decline.btnNaoAtualizar->click();
    EXPECT_EQ(decline.result(), QDialog::Rejected);
    EXPECT_FALSE(decline.isVisible());
}

}  // namespace
}  // namespace torvik
