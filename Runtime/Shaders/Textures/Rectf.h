#pragma once
// A rectangle of floats: position of its first corner and its size.
struct Rectf
{
    float x = 0, y = 0, width = 0, height = 0;
    Rectf() = default;
    Rectf(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    bool operator==(const Rectf& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};
