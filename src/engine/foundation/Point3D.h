#pragma once
// Point3D: a point of the isometric world (x across, y up, z into the
// screen), the other side of Util's screen/isometric conversions.
class Point3D {
public:
    explicit Point3D(double x = 0, double y = 0, double z = 0) : x(x), y(y), z(z) {}

    double x;
    double y;
    double z;
};
