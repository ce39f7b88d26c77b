// The preference file: any text either reads or is refused with a reason, and whatever reads is
// written back to a text that reads to the same values.
#include "engine/platform/PrefsStore.h"
#include "tests/fuzz/FuzzWorld.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, int, std::less<>> values, again;
    std::string error;
    if (!PrefsStore::Parse(fuzz::Text(data, size), values, error)) {
        fuzz::Require(!error.empty());
        return 0;
    }
    fuzz::Require(PrefsStore::Parse(PrefsStore::Serialize(values), again, error));
    fuzz::Require(again == values);
    return 0;
}
