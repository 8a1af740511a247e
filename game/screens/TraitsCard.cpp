/*
 * Redraws the character card each frame from the roster's current position, so browsing needs no
 * call to it. The name comes from the character's object, the rest from its traits component. With
 * no roster or an empty one, the card keeps what it last showed.
 */
#include "game/screens/TraitsCard.h"

#include <algorithm>
#include <cctype>

#include "game/flow/CharacterManager.h"
#include "game/screens/CharacterTraits.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/show.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(TraitsCard, Behaviour) {
    c.Field("nameText", &TraitsCard::nameText);
    c.Field("titleText", &TraitsCard::titleText);
    c.Field("bounceDots", &TraitsCard::bounceDots);
    c.Field("spinDots", &TraitsCard::spinDots);
    c.Field("ratings", &TraitsCard::ratings);
    c.Field("lit", &TraitsCard::lit);
    c.Field("unlit", &TraitsCard::unlit);
}

void TraitsCard::OnFrame() {
    const CharacterManager* roster = CharacterManager::_instance;
    if (!roster || roster->m_Characters.empty()) return;
    // The roster's id may run past either end, so it is wrapped into 0 to n - 1: with 4
    // characters, -1 becomes 3 and 5 becomes 1.
    const int n = static_cast<int>(roster->m_Characters.size());
    const Object* character =
        roster->m_Characters[static_cast<size_t>(((roster->m_CharacterId % n) + n) % n)];
    if (!character) return;
    if (nameText) {
        std::string name = character->Name();
        // The lambda takes an unsigned char because toupper is undefined for most negative values.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return std::toupper(ch); });
        nameText->text = name;
    }
    const CharacterTraits* traits = character->GetComponent<CharacterTraits>();
    if (titleText) titleText->text = traits ? traits->title : "";
    Show(ratings, traits != nullptr);
    if (!traits) return;
    // A rating of 3 lights dots 0, 1 and 2; one above the row's length lights them all, and 0 or
    // less lights none.
    auto dots = [&](const std::vector<Image*>& row, int rating) {
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i]) row[i]->color = static_cast<int>(i) < rating ? lit : unlit;
    };
    dots(bounceDots, traits->bounce);
    dots(spinDots, traits->spin);
}

}  // namespace ss
