#pragma once
// The replaying player. A script cannot be fed while the game runs, but a headless run is
// deterministic, so the player steers by replaying: each round runs the game from its
// start with the script played so far, followed by a look-ahead of dumps a fifth of a
// second apart and no new input. The first dump where the test's decision wants to act
// (or says the play is over) ends the round: the waits up to it and the action's commands
// join the script. A round without an action keeps its whole look-ahead.

#include <filesystem>
#include <fstream>
#include <functional>

#include "Process.h"
#include "RoadPlayer.h"

namespace roadplayer {

inline json readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

// The replaying player. `game` runs the executable on a script file's text in `dir`.
class Replay {
public:
    using Game = std::function<testsupport::ProcessResult(const std::string& script)>;
    using Decide = std::function<Decision(const View&)>;
    static constexpr int kLookAhead = 8;    // dumps per round
    static constexpr int kStepFrames = 12;  // between them ("wait 0.2")

    Replay(std::filesystem::path dir, std::string start, Game game)
        : m_dir(std::move(dir)), m_script(std::move(start)), m_game(std::move(game)) {}

    // Plays rounds until `decide` says Over (true, with the dump in *last) or `frameLimit`
    // frames have been committed or a run fails (false; *error says why).
    bool play(const Decide& decide, long frameLimit, json* last, std::string* error) {
        while (m_frames < frameLimit) {
            auto result = m_game(lookAhead());
            if (result.exitCode != 0) {
                *error = "the game exited with " + std::to_string(result.exitCode) + ": " +
                         result.output.substr(0, 2000);
                return false;
            }
            if (round(decide, last)) return true;
            ++m_rounds;
        }
        *error = "still playing after " + std::to_string(m_rounds) + " rounds (" +
                 std::to_string(m_frames) + " frames); " +
                 (last->is_object() ? View(*last).summary() : "no dump");
        return false;
    }
    const std::string& script() const { return m_script; }
    void add(const std::string& commands) { m_script += commands; }

private:
    std::string lookAhead() const {
        std::string script = m_script;
        for (int k = 0; k < kLookAhead; ++k)
            script += "wait 0.2\ndump ahead" + std::to_string(k) + ".json\n";
        return script;
    }
    // Reads the look-ahead; true when the play is over.
    bool round(const Decide& decide, json* last) {
        for (int k = 0; k < kLookAhead; ++k) {
            *last = readJson(m_dir / ("ahead" + std::to_string(k) + ".json"));
            if (last->is_discarded()) break;
            Decision decision = decide(View(*last));
            if (decision.kind == Decision::Kind::Wait) continue;
            commit(k + 1, decision.commands);
            return decision.kind == Decision::Kind::Over;
        }
        commit(kLookAhead, {});
        return false;
    }
    void commit(int steps, const std::vector<std::string>& commands) {
        for (int k = 0; k < steps; ++k)
            m_script += "wait 0.2\n";
        m_frames += steps * kStepFrames;
        for (const std::string& command : commands)
            m_script += command + "\n";
    }

    std::filesystem::path m_dir;
    std::string m_script;
    Game m_game;
    long m_frames = 0;
    int m_rounds = 0;
};

}  // namespace roadplayer
