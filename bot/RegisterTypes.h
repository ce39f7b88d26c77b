// Adds the component classes of the bot to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterBotTypes();

}  // namespace zel
