// A hub that keeps its boards in step with the workspace, without its screens: the hub controller,
// the workspace list, the cloud persistence and the canvas manager with its whiteboard, wired as
// the start-up code wires them, and the steps the workspace screen takes itself (read the
// workspace, open the active board with the hub server, load it into the whiteboard; a board switch
// closes the open one first; the open board deleted by another hub gives way to the one the
// workspace makes active). Changes are made as a person makes them, through the canvas's input,
// tools and gesture steps (BoardHand), or as the user's tools report them to the engine.
//
//   sync_hub_driver --settings <file> --data <folder> --index <n> [--timings]
//
// Commands, one JSON object a line on the standard input (it ends when the input closes). They
// are done in order: one that changes the board waits while a gesture runs, while the hub is away
// from its workspace and until a board is shown (given up after 30 s: {"skipped", "reason": "no
// board shown"}). "pick" r names the r-th of the shapes a person could take (modulo their number);
// "shape" names one by id instead.
//   {"op": "open", "workspace": w}          opens the workspace as its owner
//   {"op": "join", "hub": id}               asks that hub to let it in, and opens what it is let into
//   {"op": "deadline", "ms": t}             an item addition gives up after t ms (and is tried again)
//   {"op": "retryDelay", "ms": t}           a refused write is tried again after t ms (doubling)
//   {"op": "quit"}                          the program ends as a person quits it: the canvas
//                                           manager's end stores what it can, then the process
//                                           ends ({"made": "quit"} first)
//   {"op": "draw", "n": k, "x", "y"}        adds rectangle k as the engine's API does (its shape id
//                                           names this hub and k)
//   {"op": "picture", "n": k, "x", "y" [, "cancelAfterUpload": true]}
//                                           adds picture k from a file, as the user does (uploaded,
//                                           then stored; other hubs download it); with
//                                           cancelAfterUpload the storing overlay's Cancel is
//                                           pressed once the upload is through, while the item's
//                                           addition is on its way ({"made": "cancelPicture"})
//   {"op": "move", "pick"|"shape", "x", "y"}   moves the shape as the engine's API reports a move
//   {"op": "drag", "pick"|"shape", "x", "y", "ms" [, "switchTo": board, "switchAt": step]}
//                                           the move tool's band selects the shape, its gesture
//                                           area holds it (locked for the other hubs) and moves it
//                                           in 4 steps over ms, live, and lets it go; with switchTo
//                                           the board is switched at that step while it is held
//                                           (the board on show: nothing switches, the drag goes on)
//   {"op": "group", "pick", "dx", "dy", "ms" [, "switchTo", "switchAt", "avoid": [ids]]}   the band
//                                           around the picked shape and its nearest neighbour (of
//                                           the shapes not to avoid); the group it gathers is
//                                           dragged by (dx, dy) the same way
//   {"op": "delete", "pick"|"shape"}        erases the shape (the engine's erasure of one shape)
//   {"op": "eraseGroup", "pick" [, "avoid"]}   the band as for "group", then the rubbish bin
//   {"op": "restyle", "pick"|"shape", "lineColor", "lineWidth", "brushColor"}   the band selects
//                                           the shape, the style bar gives it what is named
//                                           (colours as ARGB numbers)
//   {"op": "stroke", "x", "y", "dx", "dy", "ms", "steps" [, "leaveAt": step, "away": ms]}
//                                           a live pen stroke through the pen tool; with leaveAt
//                                           the hub leaves the workspace at that step, mid-stroke,
//                                           and joins again after away ms
//   {"op": "text", "n", "x", "y", "text", "ms"}   a text box tapped with the text tool, its text
//                                           typed in pieces (live) and the editor left
//   {"op": "edit", "pick"|"shape", "text", "ms"}   a text box's text replaced in its editor
//   {"op": "select", "pick"|"shape", "ms", "then": "release"|"restyle" [, style keys]}
//                                           the band selects the shape and the selection stays
//                                           for ms, then goes, with or without a new style
//   {"op": "undo"}, {"op": "redo"}
//   {"op": "switch", "board": id}           shows that board, as a tap on its thumbnail
//   {"op": "deleteBoard", "board": id}      deletes that board, as its delete button
//   {"op": "addBoard", "title": t}          adds a board
//   {"op": "leave", "away": ms}             leaves the workspace and joins it again after ms
//   {"op": "idle"}                          says {"idle": true} once every command before it is done
//   {"op": "dump"}                          at once: what the hub shows and how it stands
// Lines it writes: "READY", then "EVENT " and a JSON object; a command's "seq", when it has one,
// comes back in each event of it:
//   {"mark": "signedIn" | "loaded" (with "board", "shapes") | "lost" | "left" | "boardGone" (with
//   the board gone and the one it goes "to")}
//   {"screen": "loaded" | "leaving", "board", "at", "unsaved", "retries", "dump"} what the hub shows
//   of the board once a load it asked for has ended (before the next command), and as a switch
//   leaves it (BoardDump)
//   {"made": op, "shape", "board", "at" (wall-clock ms), ...} for each change made; a drag, a
//   group, a text and an edit also with "since", the press; the positions let go at, the texts
//   and styles given; "undo", "redo", "deleteBoard" and "addBoard" with their board, "switch"
//   with the board it goes "to"
//   {"heldAcross": board, "from"} when the board is switched while a shape is held
//   {"notStored": message, "at"} for each message the person is shown of changes given up
//   {"givenUp": shape (or the record of a deletion), "board", "at"} for each write given up
//   {"erase": shape, "external", "board", "result": "made" | "held by another hub" | "kept", "at"}
//   for each shape an erasure was asked of (a group's each member)
//   {"skipped": op, "reason"} for a change that could not be made
//   {"dragging" | "stroking" | "selecting" | "grouping": ..., "at"} when a hold starts;
//   {"abandoned": "stroke", "shape", "reason"} for a stroke its board went under
//   {"dump": {"board", "active", "boards", "away", "lost", "gesture", "queued", "loading",
//   "retries", "pendingUpdates", "pendingDeletions", "waiting" (the shapes whose changes wait for
//   their records), "unsaved", "writes" (every write not ended), "reads" (boards still to be read
//   for twins and shapes given up), "undoWaiting", "pendingPictures",
//   "actionInProgress", "shapes", "strays", "remoteDrawings", "selected", "heldLocks"}}
//   (BoardDump: every shape listed, its state, place and content)
// Joins asked of it are accepted at once.
// --timings: also "ns" in each "made" and {"heard": "created"|"updated"|"deleted", "shape" (but
// for a deletion), "item", "at", "ns"} once the canvas manager has taken an item event, an update
// with its "version" (the service's modification time); ns is the monotonic clock, the same in every
// process of the machine.

#include "tests/hub/DriverHub.h"
#include "tests/hub/SyncHub.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using synchub::writeEvent;

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({ { "settings", "settings file", "file" }, { "data", "data folder", "folder" }, { "index", "hub index", "n" },
                        { "timings", "reports when changes are made and heard" } });
    parser.process(application);

    DriverHub hub(parser.value("settings"), parser.value("data"));
    SyncHub sync(hub, parser.value("index").toInt(), parser.isSet("timings"));
    readStandardInputLines([&sync](const QByteArray& line) {
        const QJsonObject command = QJsonDocument::fromJson(line).object();
        if (!sync.handle(command))
            writeEvent({ { "refused", QString::fromUtf8(line) } });
    });
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    sync.signIn();
    return QGuiApplication::exec();
}
