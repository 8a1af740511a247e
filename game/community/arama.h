#pragma once
// The search: Search() sends the word in kelime and reads the people found, leaving out the
// player, friends and anyone with a request either way.
#include <string>

#include "game/community/RecordList.h"
#include "game/community/RequestScript.h"
#include "game/community/bl_arama.h"

namespace ss {

class InputField;
class Object;

class arama : public RequestScript<bl_arama, RecordList> {
 public:
    static constexpr const char* kPath = "multi/bl_arama.php";

    InputField* kelime = nullptr;
    std::string key;
    Object* arkadas_listesi = nullptr;

    void Search();

 protected:
    Checks GetChecks() const override { return Checks::SelfAndOthers; }
    Form BuildForm() const override { return {{"name", m_User}, {"key", key}}; }
};

}  // namespace ss
