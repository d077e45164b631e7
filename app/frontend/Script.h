#pragma once
// The automation script: one command a line, '#' starts a comment, coordinates in design
// units. The whole file is parsed before anything runs, so a syntax error stops the run
// with the line that holds it.
//
//   wait SECONDS                 advance the game by whole frames
//   replies [SECONDS]            run frames until every request sent to the server has
//                                been answered (at most SECONDS of real time, default 10)
//   tap X Y                      touch down and up at one point
//   press [type T] [tag N] [picture P] [text S]
//                                tap the centre of the one visible node that matches, as
//                                the dump shows it (NodeQuery.h): press text "300",
//                                press type ControlButton tag 3, press picture UiBg3.png
//   swipe X1 Y1 X2 Y2 [SECONDS]  down, moves, up
//   down X Y | move X Y | up X Y
//   back                         the back key
//   key left|right|action|pause  a game key (the desktop keys: lane, charge, pause)
//   text STRING                  type into the edit box that has focus
//   setting KEY VALUE            write the settings store (true/false or text)
//   row [pigs L [L]] [bone L] [debris L [L]] [chest L [award bones|blood|charge]]
//       [stone L] [boss L] [creature left|right]
//                                the spawner's next row is this one, not a drawn one
//                                (PlannedRow.h): lanes 0-4, only what is named comes
//   screenshot FILE.png          the running scene as the player sees it
//   dump FILE.json               scene tree and game state
//   close                        the player closes the window: the running screen's quit
//                                path runs without asking, then the game ends
//   quit                         the game ends at once
// File names may be quoted ("my shots/a.png" or 'my shots/a.png') to hold blanks or '#'.

#include <optional>
#include <string>
#include <vector>

#include "frame/PlannedRow.h"
#include "frontend/NodeQuery.h"

namespace frontend {

struct ScriptCommand {
    enum class Kind {
        Wait,
        Replies,
        Tap,
        Press,
        Swipe,
        Down,
        Move,
        Up,
        Back,
        Key,
        Text,
        Setting,
        Row,
        Screenshot,
        Dump,
        Close,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    std::vector<float> numbers;  // coordinates, seconds
    std::string text;            // text, setting key, file name, game key
    std::string value;           // setting value
    NodeQuery query;             // press
    PlannedRow row;              // row
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Parses a script. On a syntax error returns nothing and sets *error to
// "FILE:LINE: reason".
std::optional<Script> parseScript(const std::string& source, const std::string& fileName,
                                  std::string* error);
std::optional<Script> loadScript(const std::string& path, std::string* error);

}  // namespace frontend
