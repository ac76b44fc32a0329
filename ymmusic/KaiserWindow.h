// The Kaiser window of the band-limited kernels (steps and sample
// interpolation).
#pragma once

#include <cmath>

namespace kaiser {

// The modified Bessel function of the first kind, order 0, by its series.
inline double besselI0(double x) {
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 60 && term > 1e-17 * sum; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The window at u in (-1, 1) for shape beta, times I0(beta): the callers
// normalise their kernels anyway.
inline double scaledWindow(double u, double beta) { return besselI0(beta * std::sqrt(1.0 - u * u)); }

}  // namespace kaiser
