#pragma once
// ZHCharTrans: simplified <-> traditional Chinese, one character at a time, by
// a constant table of 2,553 character pairs: `CN` holds the simplified sides,
// `TW` the traditional ones, and pair i is (CN[i], TW[i]).
//
// A character found on the searched side takes the partner of its first pair
// there; a later pair of the same character never answers in that direction.
// Everything else passes through, and a replacement is never looked up again,
// so a conversion keeps the number of characters. The table has known quirks
// that are kept on purpose: conversion toward simplified also rewrites 26
// characters that simplified text uses itself (呼 becomes 唿, 猛 becomes 勐),
// pair 鉅/钜 is reversed, and every simplified character takes one traditional
// form in every word (系统 gives 係統). Do not use it on text shown to users.
//
// Text is UTF-8; characters outside the basic plane and bytes that start no
// well-formed sequence pass through unchanged.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "hanzi/DisplayNode.h"

class ZHCharTrans {
public:
    ZHCharTrans() = delete;

    static std::string CNToTW(std::string_view chat);
    static std::string TWToCN(std::string_view chat);

    // Rewrite the plain text of every text field of Container, direct
    // children only or, with isDeep, at every depth, depth first in child
    // order. Every text field reached is set, changed or not. A null
    // container is left alone.
    static void CNToTWForContainer(hanzi::DisplayNode* Container, bool isDeep);
    static void TWToCNForContainer(hanzi::DisplayNode* Container, bool isDeep);

private:
    friend class ZHCharTransTestAccess;

    static constexpr std::size_t pairCount = 2553;
    static const char16_t CN[pairCount + 1];
    static const char16_t TW[pairCount + 1];

    // Every character of the table is a CJK unified ideograph, so one slot per
    // ideograph answers a lookup; 0 marks a character with no pair.
    static constexpr char16_t firstIdeograph = 0x4E00;
    static constexpr char16_t lastIdeograph = 0x9FFF;
    using Partners = std::array<char16_t, lastIdeograph - firstIdeograph + 1>;
    struct Index {
        Partners toTW{};
        Partners toCN{};
    };
    // Filled from the pairs in order on first use, so the first pair of a
    // character wins.
    static const Index& index();

    static std::string convert(std::string_view chat, const Partners& partners);
    static void walk(hanzi::DisplayNode* container, bool isDeep, std::string (*convert)(std::string_view));
};
