#pragma once
// Tool_DictionUtils: static dictionary helpers: conversion from plain
// objects, copies, equality and keys in the name order.
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"

class Tool_DictionUtils {
public:
    Tool_DictionUtils() = delete;

    // A dictionary with the object's keys; values that are plain objects are
    // converted the same way, others taken over. Null for anything but an
    // object or a dictionary.
    static pf::Value 生成Dic_FromObj(const pf::Value& object);
    // Keys and values both full copies; null for null.
    static pf::Value copyDic(const pf::Value& dictionary);
    // The same keys, values copied shallowly; null for null.
    static pf::Value copyDic_simple(const pf::Value& dictionary);
    // Every key of `a` holds an equal value in `b` (an absent key counts as
    // null) and every key of `b` is a key of `a`; both must be objects or
    // dictionaries.
    static bool isEqual(const pf::Value& a, const pf::Value& b);
    // The keys, sorted in the name order of Tool_ArrayUtils.
    static pf::Value getKey排序(const pf::Value& dictionary);

    static void registerClass(pf::ModuleClasses& module);
};
