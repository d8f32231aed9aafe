#pragma once
// Forward-backward stepwise linear regression from a covariance matrix.

namespace num {

// Regresses the one dependent variable on the candidate variables, given the covariance (or
// corrected cross-products) matrix cov of all nvar variables (column-major, leading dimension
// ldcov; only its upper triangle is read) and level(1..nvar): 1 a candidate, -1 the dependent
// variable. nobs observations give the F tests their degrees of freedom.
// Each step first removes the model variable with the largest p-value if that is at least pout,
// else enters the candidate with the smallest p-value if that is at most pin (partial F tests
// with 1 and nobs - 1 - (variables in the model after the step) degrees of freedom); the steps go
// on until neither is possible. A candidate enters only while a residual degree of freedom
// remains and only while its own tolerance and every model variable's tolerance (the share of a
// variable's variance not explained by the other model variables) stay above tol; a candidate
// of variance 0 never enters, and nothing enters once the residual variance is below the 32-bit
// resolution (AMACH(4)) of the dependent variable's variance.
// Outputs, (1..nvar): hist(i) is the step at which variable i last entered when it is in the
// final model, minus the step at which it was last removed when it entered and left, 0 when it
// never entered (and for the dependent variable); coef(i) is its coefficient in the final model
// (0 outside the model).
// Errors (see Errors.h): malformed arguments (fewer than 2 variables, levels other than one -1
// and 1s, nobs below 3, not 0 < pin <= pout <= 1, tol outside 0..1, a non-finite element or a
// negative variance) are terminal; a dependent variable of variance 0 is fatal; a final model
// without any variable is a warning. hist and coef are all 0 after every error.
void RSTEP(int nvar, const float* cov, int ldcov, const int* level, int nobs, float pin,
           float pout, float tol, float* hist, float* coef);

}  // namespace num
