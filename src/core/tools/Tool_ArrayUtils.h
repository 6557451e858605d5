#pragma once
// Tool_ArrayUtils: static array helpers: copies, equality, random picks and
// order, numeric compare functions, the name order for mixed Chinese and
// Latin texts, and the array factory of the "Array" pool.
#include <span>

#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"

class Tool_ArrayUtils {
public:
    Tool_ArrayUtils() = delete;

    // A new array of full copies (Tool_ObjUtils.CopyF) of the elements; null for null.
    static pf::Value copyArr(const pf::Value& array);
    // Same length and pairwise equal by Tool_ObjUtils.isEqual.
    static bool isEqual(const pf::Value& a, const pf::Value& b);
    // A uniformly chosen element; null for a null or empty array.
    static pf::Value getRandomOneFromArray(const pf::Value& array);
    // The same for callers that guarantee a non-empty array (null otherwise).
    static pf::Value getRadomOneFromArray(const pf::Value& array);
    // Puts the array into uniform random order in place.
    static void onRadomSort(const pf::Value& array);
    // Compare functions for sorting: −1 when a comes first, else 1 (never 0).
    static int onNumber_SmallToBig(const pf::Value& a, const pf::Value& b);
    static int onNumber_BigToSmall(const pf::Value& a, const pf::Value& b);
    // Removes the first element identical to the value; true when one was.
    static bool onSerchAndRemove(const pf::Value& array, const pf::Value& value);
    // Removes repeated numbers in place (the first of each stays); elements
    // that are not numbers stay.
    static void onRemoveLoopNumber(const pf::Value& array);
    // Sorts texts in the name order and returns the same array: a prefix
    // before the longer text, Latin letters, digits and signs (codes up to
    // 10000, compared without regard to case) before Chinese characters,
    // Chinese characters by their GB2312 code, which orders the common ones
    // by pinyin; characters that GB2312 lacks come after those it has, by
    // code. Texts equal but for case keep their order.
    static pf::Value on按名字排序(const pf::Value& array);
    // The name order of two texts: negative, 0 or positive.
    static int compareNames(const pf::Value& a, const pf::Value& b);

    // An array holding the items (taken from the "Array" pool when that pool
    // is registered).
    static pf::Value getNewArrayFromPool(std::span<const pf::Value> items = {});
    // Empties the array and hands it to the "Array" pool, when registered.
    static void returnArrayToPool(const pf::Value& array);

    static void registerClass(pf::ModuleClasses& module);
};
