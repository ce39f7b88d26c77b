// M_Facebook: starts the social-network service and logs its two callbacks.
#pragma once

#include "game/Manager.h"

namespace zel {

class M_Facebook : public Manager<M_Facebook, ManagerStore::LookupOnly> {
public:
    static void Describe(TypeBuilder<M_Facebook>& r);
    void Start() override;

    void OnInitComplete();
    // The service's own interface hid (false) or showed (true) the game; the game goes on.
    void OnHideGame(bool isGameShown);
};

}  // namespace zel
