// Puck-paddle contacts and the reflection they use. A touch pushes the puck back to the contact
// distance along the line of corners, reflects its velocity off the paddle and adds a share of the
// paddle's own motion; the paddle's latch then keeps it from striking the same puck twice.
#include "game/rink/contact.h"

#include <cmath>
#include <numbers>

#include "game/rink/constants.h"
#include "game/rink/rounding.h"

namespace rink {

using namespace constants;

namespace {

struct Vec {
    double x;
    double y;
};

// The puck's velocity as seen from the paddle, which moved from its previous position this tick.
Vec relativeVelocity(const Variables& v, const PaddleMotion& p)
{
    return {double(v.puckVX) - (double(p.x) - p.prevX), double(v.puckVY) - (double(p.y) - p.prevY)};
}

// A puck lying on the paddle's very corner gives no line of corners to push along (nor does an
// offset so small that 240 / d overflows a float). We push it back the way it came relative to the
// paddle; a puck that does not move relative to the paddle goes toward the centre line, and off a
// paddle lying on that line, toward the other side's goal.
Vec escapeDirection(const Variables& v, const PaddleMotion& p, PaddleSide side, double centreY)
{
    const Vec rel = relativeVelocity(v, p);
    const double speed = std::hypot(rel.x, rel.y);
    if (speed > 0 && std::isfinite(speed)) {
        return {-rel.x / speed, -rel.y / speed};
    }
    if (p.y > centreY) {
        return {0, -1};
    }
    if (p.y < centreY) {
        return {0, 1};
    }
    return {0, side == PaddleSide::Player ? -1.0 : 1.0};
}

// Off the corner case only: the reflection plus the paddle's share can leave the puck slower than the
// paddle along the push direction, so the paddle would land on it again next tick. Then the puck
// bounces off the paddle as off a moving wall: its speed relative to the paddle along that direction
// is mirrored outward.
void sendAway(Variables& v, const PaddleMotion& p, Vec away)
{
    const Vec rel = relativeVelocity(v, p);
    const double along = rel.x * away.x + rel.y * away.y;
    if (along < 0) {
        v.puckVX = f32(v.puckVX - 2 * along * away.x);
        v.puckVY = f32(v.puckVY - 2 * along * away.y);
    }
}

}  // namespace

void nvitesse(float& vx, float& vy, float& dx, float& dy)
{
    // A zero x offset leaves dy / dx undefined (0 / 0 even when dy is 0 too); the contact is then
    // straight above or below, so the normal is vertical, which is also what atan gives for +-inf.
    // A contact never hands us one (a difference of two floats is never exactly -0.05), a caller may.
    const float theta = dx == 0 ? f32(std::numbers::pi / 2) : f32(std::atan(double(dy) / double(dx)));
    const double sinT = std::sin(double(theta));
    const double cosT = std::cos(double(theta));
    const double along = double(vy) * cosT + double(vx) * sinT;
    const float across = f32(double(vy) * sinT - double(vx) * cosT);
    vx = f32(along * sinT + across * cosT);
    vy = f32(along * cosT - across * sinT);
}

bool resolveContact(Variables& v, const PaddleMotion& p, std::int16_t& latch, PaddleSide side, float centreY)
{
    const double offX = double(v.puckX) - p.x;
    const double offY = double(v.puckY) - p.y;
    const double d = std::sqrt(offX * offX + offY * offY);
    if (!(d < contactDistance) || latch != 0) {
        return false;
    }

    const float k = f32(contactDistance / d);
    const bool onCorner = !std::isfinite(k);
    Vec away{};
    if (onCorner) {
        away = escapeDirection(v, p, side, centreY);
        v.puckX = f32(p.x + contactDistance * away.x);
        v.puckY = f32(p.y + contactDistance * away.y);
    } else {
        v.puckX = f32(p.x + k * offX);
        v.puckY = f32(p.y + k * offY);
    }
    latch = -1;

    float dy = f32(double(p.y) - v.puckY);
    float dx = f32(double(v.puckX) - p.x + reflectionOffset);
    nvitesse(v.puckVX, v.puckVY, dx, dy);

    // The paddle's own motion passes to the puck in the share of the contact offset along each axis.
    v.puckVX = f32(v.puckVX + (double(p.x) - p.prevX) * std::fabs(double(v.puckX) - p.x) / contactDistance);
    v.puckVY = f32(v.puckVY + (double(p.y) - p.prevY) * std::fabs(double(v.puckY) - p.y) / contactDistance);

    if (onCorner) {
        sendAway(v, p, away);
    }
    return true;
}

}  // namespace rink
