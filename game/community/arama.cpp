/*
 * Starts a people search, with the old results emptied first.
 */
#include "game/community/arama.h"

#include "platform/core/registry.h"
#include "platform/ui/input_field.h"

namespace ss {

SS_REGISTER(arama, RecordList) {
    c.Field("kelime", &arama::kelime);
    c.Field("arkadas_listesi", &arama::arkadas_listesi);
    c.Operation("Search", &arama::Search);
}

void arama::Search() {
    // The word is copied now for BuildForm; without an input field it is empty.
    key = kelime ? kelime->text : std::string();
    ClearLists();
    LoginPHP_URL = ServiceUrl(kPath, "myid", MyidText());
    StartAndTakeId();
}

}  // namespace ss
