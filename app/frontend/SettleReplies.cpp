/*
 * Polls the HTTP client, alternating reply delivery with short sleeps.
 */
#include "frontend/SettleReplies.h"

#include <chrono>
#include <thread>

#include "engine/HttpClient.h"
#include "frontend/QuitSignals.h"

namespace frontend {

void settleReplies() {
    engine::HttpClient& client = engine::HttpClient::getInstance();
    while (client.inFlight() > 0 && !quitSignalPending()) {
        engine::HttpClient::dispatchPending();
        // Counted again after the dispatch, so the last reply ends the loop without a needless
        // sleep.
        if (client.inFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace frontend
