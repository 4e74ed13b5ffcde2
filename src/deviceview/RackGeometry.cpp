#include "deviceview/RackGeometry.h"

#include <algorithm>

namespace RackGeometry {

int ClampUnits(long long n)
{
    return static_cast<int>(std::clamp<long long>(n, MinUnits, MaxUnits));
}

Box3D BoxOf(const LogicalRect& r, float depth)
{
    const float w = r.right - r.left;
    const float h = r.bottom - r.top;
    const float front = 10.0f - r.top;
    Box3D b;
    b.x1 = r.left - w * 0.5f;
    b.x2 = r.left + w;
    b.y1 = 0.0f - h * 0.5f;
    b.y2 = h;
    b.z1 = front - depth * 0.5f;
    b.z2 = front + depth;
    return b;
}

} // namespace RackGeometry
