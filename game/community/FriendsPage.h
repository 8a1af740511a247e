#pragma once
// One page of the Friends screen: which list it draws, the row it copies for every person, where
// the rows go and the "2 / 3" counter of its row pages. Scene data.
#include "platform/core/registry.h"

namespace ss {

class Object;
class RecordList;
class Text;

struct FriendsPage {
    Object* page = nullptr;         // shown while this page is open
    Object* tab = nullptr;          // its tab button, marked while open
    RecordList* source = nullptr;   // the list it draws
    Object* rowTemplate = nullptr;  // an inactive row: a "Name" text and the row's buttons
    Object* rows = nullptr;         // where the copies go
    Text* counter = nullptr;        // "1 / 2"; empty with one row page or none

    static void Reflect(RecordFields<FriendsPage>& r) {
        r.Field("page", &FriendsPage::page)
            .Field("tab", &FriendsPage::tab)
            .Field("source", &FriendsPage::source)
            .Field("rowTemplate", &FriendsPage::rowTemplate)
            .Field("rows", &FriendsPage::rows)
            .Field("counter", &FriendsPage::counter);
    }
};

}  // namespace ss
