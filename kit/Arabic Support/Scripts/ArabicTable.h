#pragma once
#include <memory>
#include <vector>

#include "kit/Arabic Support/Scripts/ArabicMapping.h"

// Maps each letter of GeneralArabicLetters to its isolated presentation form.
class ArabicTable {
public:
    std::vector<ArabicMapping> mapList;

    ArabicTable();
    // The single table, made on first use.
    static ArabicTable& ArabicMapper();
    // The isolated form of a known letter; anything else unchanged.
    int Convert(int toBeConverted) const;

private:
    static std::unique_ptr<ArabicTable> arabicMapper;
};
