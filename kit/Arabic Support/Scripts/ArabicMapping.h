#pragma once

// One letter of the shaper's table and its isolated presentation form.
struct ArabicMapping {
    int from;
    int to;
    ArabicMapping(int from, int to) : from(from), to(to) {}
};
