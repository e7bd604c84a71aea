// What a user does with the updater's windows on an X display, for the tests that run
// ExecTorvik with real windows under Xvfb:
//
//   torvik_x_window_driver OUT_FOLDER
//
// waits for the versions dialog, saves it as the display shows it once painted (OUT_FOLDER/versions.png),
// clicks "Atualizar Sistema", then waits for the progress window of a transfer and saves
// it (OUT_FOLDER/progress.png). Exit code 0 when both were seen, 1 otherwise (after 30 s).

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    return reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string Title(xcb_connection_t* connection, xcb_window_t window)
{
    static const xcb_atom_t netName = Atom(connection, "_NET_WM_NAME");
    static const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, netName, utf8, 0, 1024), nullptr));
    if (reply == nullptr || xcb_get_property_value_length(reply.get()) <= 0) {
        return "";
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The first viewable top-level window whose title begins with the text, waiting for it.
std::optional<xcb_window_t> WaitForWindow(xcb_connection_t* connection, xcb_window_t root, const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
        if (tree != nullptr) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                if (Title(connection, children[i]).rfind(title, 0) == 0 && Viewable(connection, children[i])) {
                    return children[i];
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "torvik_x_window_driver: no window \"%s\"\n", title.c_str());
    return std::nullopt;
}

// Whether the picture shows more than one colour: a window mapped but not yet painted
// is one colour (black on Xvfb).
bool Painted(const QImage& picture)
{
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

// Saves the window as the display shows it once it has been painted (at most 30 s). A
// still window (the versions dialog) is taken once three grabs 100 ms apart agree, so its
// text box has drawn its text too; a moving one (the progress window's animation) at its
// first painted picture.
bool Save(xcb_window_t window, const std::string& path, bool still)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QImage previous;
    int agreeing = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const QImage picture = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        if (picture.isNull()) {
            break;  // the window is gone
        }
        agreeing = Painted(picture) && picture == previous ? agreeing + 1 : 0;
        if (Painted(picture) && (!still || agreeing == 2)) {
            return picture.save(QString::fromStdString(path), "PNG");
        }
        previous = picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(still ? 100 : 20));
    }
    std::fprintf(stderr, "torvik_x_window_driver: the window was never painted (%s)\n", path.c_str());
    return false;
}

// A left click at (x, y) of the window, as the X server would deliver it.
void Click(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, int16_t x, int16_t y)
{
    for (const uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
        xcb_button_press_event_t event{};
        event.response_type = type;
        event.detail = 1;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = window;
        event.child = XCB_NONE;
        event.event_x = x;
        event.event_y = y;
        event.root_x = x;
        event.root_y = y;
        event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        event.same_screen = 1;
        xcb_send_event(connection, 0, window,
                       type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvik_x_window_driver OUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "torvik_x_window_driver: cannot reach the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    const std::optional<xcb_window_t> dialog = WaitForWindow(connection, root, "Atualizações do Sistema");
    if (!dialog || !Save(*dialog, folder + "versions.png", true)) {
        return 1;
    }
    // "Atualizar Sistema": the right one of the two buttons at the foot of the dialog.
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *dialog), nullptr));
    if (geometry == nullptr) {
        return 1;
    }
    Click(connection, root, *dialog, static_cast<int16_t>(geometry->width - 83),
          static_cast<int16_t>(geometry->height - 18));

    const std::optional<xcb_window_t> progress = WaitForWindow(connection, root, "Atualizando \"");
    if (!progress || !Save(*progress, folder + "progress.png", false)) {
        return 1;
    }
    xcb_disconnect(connection);
    return 0;
}
