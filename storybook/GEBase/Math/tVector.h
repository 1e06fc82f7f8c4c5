// Small vectors of the tMath library over float or Fixed: exactly N components
// in the order x, y, z, w and nothing else, copied by value. Four-component
// vectors also carry quaternions (w the scalar part) and RGBA colours.
#pragma once

#include "GEBase/Math/ttyper.h"

namespace tMath {

template <typename T, int N>
struct tVector;

template <typename T>
struct tVector<T, 2>
{
    using value_type = T;
    static constexpr int kSize = 2;

    T x, y;

    tVector() = default;
    constexpr tVector(T x_, T y_) : x(x_), y(y_) {}

    T& operator[](int i) { return this->*kMembers[i]; }
    const T& operator[](int i) const { return this->*kMembers[i]; }

    void zero() { x = y = ttyper<T>::Zero; }

private:
    static constexpr T tVector::*kMembers[2] = {&tVector::x, &tVector::y};
};

template <typename T>
struct tVector<T, 3>
{
    using value_type = T;
    static constexpr int kSize = 3;

    T x, y, z;

    tVector() = default;
    constexpr tVector(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    T& operator[](int i) { return this->*kMembers[i]; }
    const T& operator[](int i) const { return this->*kMembers[i]; }

    void zero() { x = y = z = ttyper<T>::Zero; }

private:
    static constexpr T tVector::*kMembers[3] = {&tVector::x, &tVector::y, &tVector::z};
};

template <typename T>
struct tVector<T, 4>
{
    using value_type = T;
    static constexpr int kSize = 4;

    T x, y, z, w;

    tVector() = default;
    constexpr tVector(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    T& operator[](int i) { return this->*kMembers[i]; }
    const T& operator[](int i) const { return this->*kMembers[i]; }

    void zero() { x = y = z = w = ttyper<T>::Zero; }

private:
    static constexpr T tVector::*kMembers[4] = {&tVector::x, &tVector::y, &tVector::z, &tVector::w};
};

template <typename T>
struct tVector3Const
{
    static constexpr tVector<T, 3> Zero{ttyper<T>::Zero, ttyper<T>::Zero, ttyper<T>::Zero};
    static constexpr tVector<T, 3> YAxis{ttyper<T>::Zero, ttyper<T>::One, ttyper<T>::Zero};
};

// Component-wise operations. The scalar of the scaling forms is not deduced,
// so v * 2.0f and v / 3.0f pick the vector's own type.
template <typename T, int N>
tVector<T, N> operator+(const tVector<T, N>& a, const tVector<T, N>& b)
{
    tVector<T, N> r;
    for (int i = 0; i < N; ++i)
        r[i] = a[i] + b[i];
    return r;
}

template <typename T, int N>
tVector<T, N> operator-(const tVector<T, N>& a, const tVector<T, N>& b)
{
    tVector<T, N> r;
    for (int i = 0; i < N; ++i)
        r[i] = a[i] - b[i];
    return r;
}

template <typename T, int N>
tVector<T, N> operator-(const tVector<T, N>& a)
{
    tVector<T, N> r;
    for (int i = 0; i < N; ++i)
        r[i] = -a[i];
    return r;
}

template <typename T, int N>
tVector<T, N> operator*(const tVector<T, N>& a, const typename tVector<T, N>::value_type& s)
{
    tVector<T, N> r;
    for (int i = 0; i < N; ++i)
        r[i] = a[i] * s;
    return r;
}

template <typename T, int N>
tVector<T, N> operator*(const typename tVector<T, N>::value_type& s, const tVector<T, N>& a)
{
    tVector<T, N> r;
    for (int i = 0; i < N; ++i)
        r[i] = s * a[i];
    return r;
}

// One division per component, not a multiplication by 1/s.
template <typename T, int N>
tVector<T, N> operator/(const tVector<T, N>& a, const typename tVector<T, N>::value_type& s)
{
    tVector<T, N> r;
    for (int i = 0; i < N; ++i)
        r[i] = a[i] / s;
    return r;
}

template <typename T, int N>
tVector<T, N>& operator+=(tVector<T, N>& a, const tVector<T, N>& b)
{
    return a = a + b;
}

template <typename T, int N>
tVector<T, N>& operator-=(tVector<T, N>& a, const tVector<T, N>& b)
{
    return a = a - b;
}

template <typename T, int N>
tVector<T, N>& operator*=(tVector<T, N>& a, const typename tVector<T, N>::value_type& s)
{
    return a = a * s;
}

template <typename T, int N>
tVector<T, N>& operator/=(tVector<T, N>& a, const typename tVector<T, N>::value_type& s)
{
    return a = a / s;
}

template <typename T, int N>
bool operator==(const tVector<T, N>& a, const tVector<T, N>& b)
{
    for (int i = 0; i < N; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

template <typename T, int N>
bool operator!=(const tVector<T, N>& a, const tVector<T, N>& b)
{
    return !(a == b);
}

// Dot product, the products added in component order.
template <typename T, int N>
T tVectorDot(const tVector<T, N>& a, const tVector<T, N>& b)
{
    T sum = a[0] * b[0];
    for (int i = 1; i < N; ++i)
        sum = sum + a[i] * b[i];
    return sum;
}

template <typename T>
tVector<T, 3> tVectorCross(const tVector<T, 3>& a, const tVector<T, 3>& b)
{
    return tVector<T, 3>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The four-component form crosses x, y, z and sets w to One.
template <typename T>
tVector<T, 4> tVectorCross(const tVector<T, 4>& a, const tVector<T, 4>& b)
{
    return tVector<T, 4>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, ttyper<T>::One);
}

template <typename T, int N>
tVector<T, N> tVectorNormalize(const tVector<T, N>& v);
template <typename T, int N>
tVector<T, N>& tVectorNormalize(tVector<T, N>& out, const tVector<T, N>& v);

// Fixed forms: each run of raw products is summed in 64 bits and shifted once.
template <>
Fixed tVectorDot<Fixed, 3>(const tVector<Fixed, 3>& a, const tVector<Fixed, 3>& b);
template <>
Fixed tVectorDot<Fixed, 4>(const tVector<Fixed, 4>& a, const tVector<Fixed, 4>& b);
template <>
tVector<Fixed, 3> tVectorCross<Fixed>(const tVector<Fixed, 3>& a, const tVector<Fixed, 3>& b);
template <>
tVector<Fixed, 4> tVectorCross<Fixed>(const tVector<Fixed, 4>& a, const tVector<Fixed, 4>& b);

// Two components by the bit-trick inverse square root, three by an exact one.
template <>
tVector<Fixed, 2> tVectorNormalize<Fixed, 2>(const tVector<Fixed, 2>& v);
template <>
tVector<Fixed, 2>& tVectorNormalize<Fixed, 2>(tVector<Fixed, 2>& out, const tVector<Fixed, 2>& v);
template <>
tVector<Fixed, 3> tVectorNormalize<Fixed, 3>(const tVector<Fixed, 3>& v);
template <>
tVector<Fixed, 3>& tVectorNormalize<Fixed, 3>(tVector<Fixed, 3>& out, const tVector<Fixed, 3>& v);
template <>
tVector<float, 3> tVectorNormalize<float, 3>(const tVector<float, 3>& v);

} // namespace tMath
