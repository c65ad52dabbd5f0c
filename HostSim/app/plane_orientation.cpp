#include "plane_orientation.hpp"

#include <array>
#include <cmath>

// The exact path sums the error terms of rounded operations; it relies on
// every operation being rounded on its own (no fused multiply-add), which the
// build asks of this file.
namespace {

// a + b as x + y exactly, x the rounded sum.
void two_sum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double b_virtual = x - a;
    const double a_virtual = x - b_virtual;
    y = (a - a_virtual) + (b - b_virtual);
}

// a as high + low, each with at most 26 significant bits.
void split(double a, double& high, double& low)
{
    constexpr double splitter = 134217729.0;   // 2^27 + 1
    const double c = splitter * a;
    high = c - (c - a);
    low = a - high;
}

// a * b as x + y exactly, x the rounded product.
void two_product(double a, double b, double& x, double& y)
{
    x = a * b;
    double a_high = 0.0, a_low = 0.0, b_high = 0.0, b_low = 0.0;
    split(a, a_high, a_low);
    split(b, b_high, b_low);
    const double error = ((x - a_high * b_high) - a_low * b_high) - a_high * b_low;
    y = a_low * b_low - error;
}

// A sum of doubles held exactly as components that do not overlap, smallest
// first; its sign is the sign of its largest component that is not zero.
class exact_sum {
public:
    void add(double value)
    {
        double carry = value;
        for (std::size_t k = 0; k < size_; ++k) two_sum(carry, parts_[k], carry, parts_[k]);
        parts_[size_++] = carry;
    }
    void add_product(double a, double b)
    {
        double x = 0.0, y = 0.0;
        two_product(a, b, x, y);
        add(y);
        add(x);
    }
    int sign() const
    {
        for (std::size_t k = size_; k-- > 0;)
            if (parts_[k] != 0.0) return parts_[k] > 0.0 ? 1 : -1;
        return 0;
    }

private:
    std::array<double, 12> parts_{};
    std::size_t size_ = 0;
};

} // namespace

int orientation(const plan_point& o, const plan_point& a, const plan_point& b)
{
    const double left = (a.x - o.x) * (b.y - o.y);
    const double right = (a.y - o.y) * (b.x - o.x);
    const double rounded = left - right;
    // The rounded value has the true sign unless it lies within this bound
    // (the first error bound of the adaptive orientation test).
    constexpr double epsilon = 1.1102230246251565e-16;   // 2^-53
    const double bound = (3.0 + 16.0 * epsilon) * epsilon * (std::fabs(left) + std::fabs(right));
    if (rounded > bound) return 1;
    if (-rounded > bound) return -1;
    // (a - o) x (b - o) expanded: the o.x o.y terms cancel, six products remain.
    exact_sum sum;
    sum.add_product(a.x, b.y);
    sum.add_product(-a.x, o.y);
    sum.add_product(-o.x, b.y);
    sum.add_product(-a.y, b.x);
    sum.add_product(a.y, o.x);
    sum.add_product(o.y, b.x);
    return sum.sign();
}
