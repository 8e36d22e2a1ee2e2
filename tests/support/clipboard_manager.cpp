// A minimal clipboard manager for the X11 tests: it owns CLIPBOARD_MANAGER, and when a leaving owner asks
// it to save the clipboard (SAVE_TARGETS), copies every target of the clipboard, answers, and then owns
// the clipboard itself, serving the saved targets. It prints "ready" once it owns CLIPBOARD_MANAGER and
// "saved N" after each handover. Ends when killed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

Display* display = nullptr;
Window window = 0;
Atom clipboard, manager, targets_atom, save_targets, multiple, timestamp, transfer, atom_pair, incr;
std::map<Atom, std::string> saved;

bool wait_notify(Atom selection, XEvent& out)
{
    for (int i = 0; i < 500; ++i) {
        while (XPending(display)) {
            XNextEvent(display, &out);
            if (out.type == SelectionNotify && out.xselection.selection == selection)
                return true;
        }
        struct timespec pause = {0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

bool fetch(Atom target, std::string& data, Atom& type)
{
    XConvertSelection(display, clipboard, target, transfer, window, CurrentTime);
    XFlush(display);
    XEvent event;
    if (!wait_notify(clipboard, event) || event.xselection.property == None)
        return false;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    XGetWindowProperty(
        display, window, transfer, 0, 1 << 24, True, AnyPropertyType, &actual, &format, &count, &after, &bytes);
    if (actual == incr) {
        if (bytes)
            XFree(bytes);
        return false; // large transfers are beyond this stand-in
    }
    type = actual;
    data.assign(reinterpret_cast<char*>(bytes), count * (format / 8 == 4 ? sizeof(long) : format / 8));
    if (bytes)
        XFree(bytes);
    return true;
}

void save_clipboard()
{
    saved.clear();
    std::string list;
    Atom type = None;
    if (!fetch(targets_atom, list, type))
        return;
    const auto* atoms = reinterpret_cast<const long*>(list.data());
    const size_t n = list.size() / sizeof(long);
    for (size_t i = 0; i < n; ++i) {
        const Atom target = Atom(atoms[i]);
        if (target == targets_atom || target == multiple || target == timestamp || target == save_targets)
            continue;
        std::string data;
        Atom data_type = None;
        if (fetch(target, data, data_type))
            saved[target] = data;
    }
}

void answer(const XSelectionRequestEvent& request, bool ok)
{
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = ok ? (request.property ? request.property : request.target) : None;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, 0, &reply);
    XFlush(display);
}

void serve(const XSelectionRequestEvent& request)
{
    const Atom property = request.property ? request.property : request.target;
    if (request.target == targets_atom) {
        std::vector<long> list {long(targets_atom)};
        for (const auto& entry : saved)
            list.push_back(long(entry.first));
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(list.data()), int(list.size()));
        answer(request, true);
        return;
    }
    const auto it = saved.find(request.target);
    if (it == saved.end()) {
        answer(request, false);
        return;
    }
    XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(it->second.data()), int(it->second.size()));
    answer(request, true);
}

} // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    targets_atom = XInternAtom(display, "TARGETS", False);
    save_targets = XInternAtom(display, "SAVE_TARGETS", False);
    multiple = XInternAtom(display, "MULTIPLE", False);
    timestamp = XInternAtom(display, "TIMESTAMP", False);
    transfer = XInternAtom(display, "VEXLO_TEST_TRANSFER", False);
    atom_pair = XInternAtom(display, "ATOM_PAIR", False);
    incr = XInternAtom(display, "INCR", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    if (XGetSelectionOwner(display, manager) != window)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent request = event.xselectionrequest;
        if (request.selection == manager) {
            if (request.target != save_targets) {
                answer(request, false);
                continue;
            }
            save_clipboard();
            answer(request, true);
            XSetSelectionOwner(display, clipboard, window, CurrentTime);
            std::printf("saved %zu\n", saved.size());
            std::fflush(stdout);
        } else if (request.selection == clipboard) {
            serve(request);
        } else {
            answer(request, false);
        }
    }
}
