/*
 * Finds the owner at the top of a node tree and carries a matrix on to a bone.
 */
#include "models/model_node_placeholder.h"

#include "models/skeletal/skeletal_model_instance.h"

GameObject* ModelNode::GetRootOwner() {
    ModelNode* root = this;
    while (root->parent) root = root->parent;
    return root->owner;
}

void ModelNode::GetBoneWorldMatrix(Mat34& matrix, CalBone* bone) {
    // Without a bone the matrix stays as given.
    if (!bone) return;
    Mat34 boneMatrix;
    Mat34Multiply(&matrix, matrix, *GetBoneMatrix(&boneMatrix, bone));
}
