/*
 * Holds the letter table that ArabicFixerTool shapes with. The constructor fills the list once,
 * ArabicMapper hands out the shared instance, and Convert searches it for each char. FixLine adds
 * 1 to 3 to the values found here, so they must be isolated forms and not joined ones.
 */
#include "kit/Arabic Support/Scripts/ArabicTable.h"

#include "kit/Arabic Support/Scripts/GeneralArabicLetters.h"
#include "kit/Arabic Support/Scripts/IsolatedArabicLetters.h"

// Empty until the first ArabicMapper call, then kept for the rest of the run.
std::unique_ptr<ArabicTable> ArabicTable::arabicMapper;

ArabicTable::ArabicTable() {
    using G = GeneralArabicLetters;
    using I = IsolatedArabicLetters;
    // Stores both enum values as plain ints, the type in which Convert compares them.
    auto add = [this](G general, I isolated) { mapList.emplace_back(int(general), int(isolated)); };
    add(G::Hamza, I::Hamza);
    add(G::Alef, I::Alef);
    add(G::AlefHamza, I::AlefHamza);
    add(G::WawHamza, I::WawHamza);
    add(G::AlefMaksoor, I::AlefMaksoor);
    add(G::AlefMagsora, I::AlefMaksora);
    add(G::HamzaNabera, I::HamzaNabera);
    add(G::Ba, I::Ba);
    add(G::Ta, I::Ta);
    add(G::Tha2, I::Tha2);
    add(G::Jeem, I::Jeem);
    add(G::H7aa, I::H7aa);
    add(G::Khaa2, I::Khaa2);
    add(G::Dal, I::Dal);
    add(G::Thal, I::Thal);
    add(G::Ra2, I::Ra2);
    add(G::Zeen, I::Zeen);
    add(G::Seen, I::Seen);
    add(G::Sheen, I::Sheen);
    add(G::S9a, I::S9a);
    add(G::Dha, I::Dha);
    add(G::T6a, I::T6a);
    add(G::T6ha, I::T6ha);
    add(G::Ain, I::Ain);
    add(G::Gain, I::Gain);
    add(G::Fa, I::Fa);
    add(G::Gaf, I::Gaf);
    add(G::Kaf, I::Kaf);
    add(G::Lam, I::Lam);
    add(G::Meem, I::Meem);
    add(G::Noon, I::Noon);
    add(G::Ha, I::Ha);
    add(G::Waw, I::Waw);
    add(G::Ya, I::Ya);
    add(G::AlefMad, I::AlefMad);
    add(G::TaMarboota, I::TaMarboota);
    add(G::PersianPe, I::PersianPe);
    add(G::PersianChe, I::PersianChe);
    add(G::PersianZe, I::PersianZe);
    add(G::PersianGaf, I::PersianGaf);
    add(G::PersianGaf2, I::PersianGaf2);
}

ArabicTable& ArabicTable::ArabicMapper() {
    if (!arabicMapper) arabicMapper = std::make_unique<ArabicTable>();
    return *arabicMapper;
}

// A linear search in which the first match wins, so a second entry for the same letter would have
// no effect. An unchanged return value is how ArabicFixerTool recognises a char that is not in the
// table.
int ArabicTable::Convert(int toBeConverted) const {
    for (const ArabicMapping& mapping : mapList)
        if (mapping.from == toBeConverted) return mapping.to;
    return toBeConverted;
}
