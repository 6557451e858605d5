#pragma once
// KGameUtil: the fight layer's small shared rules.
class KGameUtil {
public:
    KGameUtil() = delete;

    // Sprites of the role record stand in super armour unless told otherwise.
    static inline bool isDefaultRigidBody = true;

    // The body weight in kg of a person of that stature in cm.
    static double getWeight(double statureCm) { return (statureCm - 150) * 0.6 + 50; }
};
