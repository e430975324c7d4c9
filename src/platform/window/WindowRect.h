// Point, size and rectangle helpers over the plain POINT, SIZE and RECT records (which
// bring their own comparisons).
#pragma once

#include "platform/WinTypes.h"

#include <algorithm>

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

struct CSize : SIZE {
    CSize() = default;
    CSize(LONG x, LONG y) { cx = x, cy = y; }
    CSize(const SIZE& s) : SIZE(s) {}
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

struct CPoint : POINT {
    CPoint() = default;
    CPoint(LONG px, LONG py) { x = px, y = py; }
    CPoint(const POINT& p) : POINT(p) {}
    // A point packed into a message's lParam: signed 16-bit x low, y high.
    static CPoint FromLParam(LPARAM l) {
        // The casts to int16_t restore the sign, which matters when the mouse is left of or above
        // the window: 0xFFF60014 gives x = 20, y = -10.
        return CPoint(static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF));
    }
    void Offset(LONG dx, LONG dy) { x += dx, y += dy; }
    CPoint operator+(const POINT& o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(const POINT& o) const { return CPoint(x - o.x, y - o.y); }
};

struct CRect : RECT {
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) { SetRect(l, t, r, b); }
    CRect(const RECT& r) : RECT(r) {}
    // Right and bottom are the corner plus the size: (10, 20) with size 30 by 40 gives (10, 20,
    // 40, 60).
    CRect(const POINT& topLeft, const SIZE& size) {
        SetRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy);
    }
    CRect(const POINT& topLeft, const POINT& bottomRight) {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }

    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half: (0, 0, 5, 5) has its centre at (2, 2).
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return IsEmpty(); }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) has no area but is not null.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(const POINT& p) const { return Contains(p); }

    void SetRect(LONG l, LONG t, LONG r, LONG b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(LONG dx, LONG dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    // Shifts all four edges by the distance from the current corner, so the size is kept.
    void MoveToXY(LONG x, LONG y) { OffsetRect(x - left, y - top); }
    // Moves both opposite edges, so the width grows by twice dx: (10, 10, 20, 20) inflated by 2, 2
    // becomes (8, 8, 22, 22).
    void InflateRect(LONG dx, LONG dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    void InflateRect(LONG l, LONG t, LONG r, LONG b) { left -= l, top -= t, right += r, bottom += b; }
    // Nothing stops the edges from crossing: (0, 0, 4, 4) deflated by 3, 3 becomes (3, 3, 1, 1).
    void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
    void DeflateRect(LONG l, LONG t, LONG r, LONG b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // The overlap of a and b; empty (all zero) when they do not overlap. Returns false then.
    bool IntersectRect(const RECT& a, const RECT& b) {
        // The inner edges win: (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10). Rectangles
        // that lie apart give left beyond right or top beyond bottom, which the test below
        // catches. The four values are computed before SetRect stores them, so a or b may be this
        // rectangle itself.
        SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (IsEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    // The smallest rectangle holding both; an empty one does not count.
    bool UnionRect(const RECT& a, const RECT& b) {
        // Without these two cases an empty rectangle at the origin would stretch the result to (0,
        // 0). Two filled ones give their outer edges, gap included: (0, 0, 10, 10) and (20, 20,
        // 30, 30) give (0, 0, 30, 30).
        if (a.IsEmpty()) *this = b;
        else if (b.IsEmpty()) *this = a;
        else
            SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
        // Reached with an empty result when both inputs were empty; whatever position was copied
        // is cleared to zero.
        if (IsEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }

    // The operators work on a copy and leave both operands alone. The false result is dropped
    // here, so a caller recognises "no overlap" by an empty rectangle.
    CRect operator&(const RECT& o) const {
        CRect r;
        r.IntersectRect(*this, o);
        return r;
    }
    CRect operator|(const RECT& o) const {
        CRect r;
        r.UnionRect(*this, o);
        return r;
    }
    CRect operator+(const POINT& p) const {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(const POINT& p) const {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
};
