#pragma once
// Stand-in for the skeletal model instance until the skeletal model manager lands: the bone lookup
// and the bone matrix over a library model that the caller made.

#include <string>

#include "foundation/matrix.h"

class CalBone;
class LibraryModel;

class SkeletalModelInstance {
public:
    // The first bone, in the library's bone order, whose name equals name exactly; none without a
    // skeleton or a match. With next and n > 0, next receives the bone n places further on, when
    // there is one (otherwise it keeps its value).
    CalBone* FindBone(const char* name, CalBone** next = nullptr, int n = 0) const;

    LibraryModel* model = nullptr;  // not owned by this stand-in
};

// The bone's absolute rotation and translation in the model's space.
Mat34& GetBoneMatrix(Mat34& out, CalBone* bone);
// The name of the bone's core bone.
const std::string& BoneName(CalBone* bone);
