// Start-up of the social-network service; its callbacks only log.
#include "game/M_Facebook.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace zel {

// Hands the social-network service two lambdas that capture this component and forward to
// OnInitComplete and OnHideGame; both only write a log line, so no game state depends on the
// service answering.
void M_Facebook::Start() {
    Services::socialNetwork().Initialize(
        *this, [this] { OnInitComplete(); }, [this](bool shown) { OnHideGame(shown); },
        std::nullopt);
}

void M_Facebook::OnInitComplete() {
    Log::Info("M_Facebook: social network start-up completed");
}

void M_Facebook::OnHideGame(bool isGameShown) {
    Log::Info(std::string("M_Facebook: game shown: ") + (isGameShown ? "True" : "False"));
}

ZEL_COMPONENT(M_Facebook) {
    r.Method("OnInitComplete", &M_Facebook::OnInitComplete);
}

}  // namespace zel
