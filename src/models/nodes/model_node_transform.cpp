/*
 * Works out where the nodes of a model tree stand. BuildMatrix makes a placement matrix from
 * position, facing and scale; ApplyAttachRule then turns a parent's matrix into a child's by
 * bringing a bone of the child onto a bone of the parent. GetBoneWorldMatrix chains that rule from
 * the root down to one bone. Matrices are changed in place and each step relies on the one before
 * it, so the order of multiplication matters throughout.
 */
#include "foundation/math/fast_math.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"

namespace {

// Matrices are stored row by row, so the entries of one column lie three apart: column 1 is m[1],
// m[4] and m[7].
void Mat3SetColumn(Mat3& matrix, int column, const Vec3& v) {
    matrix.m[column] = v.x;
    matrix.m[column + 3] = v.y;
    matrix.m[column + 6] = v.z;
}

void ScaleRow(Mat3& matrix, int row, float factor) {
    for (int c = 0; c < 3; ++c) matrix.m[row * 3 + c] *= factor;
}

constexpr Mat3 kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

}  // namespace

float ModelNode::ModelScale() const {
    return instance && instance->skeletalModel ? instance->skeletalModel->scale : 1.0f;
}

// Expects a matrix that already carries the model's scale and swaps it for forceScale: with a
// model scale of 100 and a forceScale of 50 the factor is 0.5. The position is left alone, and a
// forceScale of 0 means no override.
bool ModelNode::ApplyForceScale(Mat34& matrix) const {
    if (forceScale == 0) return false;
    const float factor = forceScale / ModelScale();
    for (int row = 0; row < 3; ++row) ScaleRow(matrix.rot, row, factor);
    return true;
}

void ModelNode::BuildMatrix(Mat34& out, const Vec3& position, const Vec3& direction, const Vec3& up,
                            const float scale[3]) const {
    const SkeletalModel* model = instance ? instance->skeletalModel : nullptr;
    Mat34 base{kIdentity, {0, 0, 0}};
    if (model && model->rotate90) {
        constexpr float a = -1.5707964f;
        const float c = FastCos(a), s = FastSin(a);
        // With c near 0 and s near -1 this quarter turn about x sends (x, y, z) to (x, z, -y).
        base.rot = {{1, 0, 0, 0, c, -s, 0, s, c}};
    }
    if (model) base.pos = model->pivot;
    const float modelScale = ModelScale();
    // Rows are scaled after the turn, so scale[1] stretches the model along the turned y axis. The
    // pivot takes only the caller's scale, not the model's.
    ScaleRow(base.rot, 0, modelScale * scale[0]);
    ScaleRow(base.rot, 1, modelScale * scale[1]);
    ScaleRow(base.rot, 2, modelScale * scale[2]);
    base.pos.x *= scale[0];
    base.pos.y *= scale[1];
    base.pos.z *= scale[2];
    ApplyForceScale(base);

    Mat34 frame{kIdentity, position};
    const float lengthSquared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // A zero direction has no facing: the model keeps its own axes rather than dividing by zero.
    if (lengthSquared > 0) {
        Vec3 d;
        Vec3Scale(&d, direction, 1.0f / FastSqrt(lengthSquared));
        Vec3 u = up;
        // Straight up or down, up would be parallel to the facing; tilt it so the frame stays whole.
        if (d.x == 0 && d.z == 0) {
            u = {up.x + 0.1f, up.y, up.z + 0.1f};
            Vec3Normalize(&u);
        }
        Vec3 s, t;
        // The order of the cross products fixes the handedness: direction (0, 0, 1) with up (0, 1,
        // 0) gives the identity frame.
        Vec3Cross(&s, u, d);
        Vec3Normalize(&s);
        Vec3Cross(&t, d, s);
        Mat3SetColumn(frame.rot, 0, s);
        Mat3SetColumn(frame.rot, 1, t);
        Mat3SetColumn(frame.rot, 2, d);
    }
    Mat34Multiply(&out, frame, base);
}

void ModelNode::ApplyAttachRule(Mat34& matrix) const {
    if (!parent || !parentBone || !attachBone) return;
    Mat34 attach;
    GetBoneMatrix(&attach, attachBone);
    // The offset takes the same factor that ApplyForceScale gives the rotation at the end. Without
    // it the two bones would drift apart whenever a scale is forced.
    if (forceScale != 0) Vec3Scale(&attach.pos, attach.pos, forceScale / ModelScale());
    if (mirror) {
        for (float& entry : attach.rot.m) entry = -entry;
    }
    // A bone matrix that cannot be inverted leaves the child at the parent bone, turned like it.
    Mat34 inverse;
    Mat34Inverse(attach, &inverse);
    Mat34 onParent;
    GetBoneMatrix(&onParent, parentBone);
    Mat34 local;
    // Read from the right: the inverse brings the child's attach bone to the origin, then onParent
    // carries it to the parent's bone.
    Mat34Multiply(&local, onParent, inverse);
    Mat34Multiply(&matrix, matrix, local);
    ApplyForceScale(matrix);
}

// On entry the matrix must hold the root's world matrix. The recursion climbs to the root, which
// leaves it unchanged, and each level applies its attach rule on the way back. A null bone yields
// the node's own matrix.
void ModelNode::GetBoneWorldMatrix(Mat34& matrix, CalBone* bone) {
    if (parent) {
        parent->GetBoneWorldMatrix(matrix, nullptr);
        ApplyAttachRule(matrix);
    }
    if (bone) {
        Mat34 boneMatrix;
        Mat34Multiply(&matrix, matrix, *GetBoneMatrix(&boneMatrix, bone));
    }
}

// Height and middle come from the two transformed box corners, x and z from the matrix position:
// corners at y 2 and 6 give a height of 4 centred at y 4. Without an instance the old bounds stay.
void ModelNode::UpdateBoundingCylinder(const Mat34& world) {
    if (!instance) return;
    Vec3 low = instance->boxMin, high = instance->boxMax;
    world.Transform(&low);
    world.Transform(&high);
    boundHeight = high.y - low.y;
    boundAxis = {0, 1, 0};
    boundCenter = {world.pos.x, low.y + 0.5f * boundHeight, world.pos.z};
}
