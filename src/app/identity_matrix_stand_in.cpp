/*
 * Defines a matrix that is not const: a write reaches every user.
 */
#include "app/identity_matrix_stand_in.h"

Mat34 identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
