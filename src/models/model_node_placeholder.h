#pragma once
// Stand-in for the node of a composite model tree until the model tree lands: its owner, its parent
// and the world matrix of one of its bones. Every node is treated as a root, so the attach rule of a
// child on its parent's bone is not applied yet.

#include "foundation/matrix.h"

class CalBone;
class GameObject;
class SkeletalModelInstance;

class ModelNode {
public:
    // The owner of the root of the node's tree.
    GameObject* GetRootOwner();
    // matrix goes in as the world matrix of the tree's root and comes out as the world matrix of
    // this node, or of the given bone of this node's skeleton.
    void GetBoneWorldMatrix(Mat34& matrix, CalBone* bone);

    GameObject* owner = nullptr;                // not owned
    ModelNode* parent = nullptr;                // none at the root
    SkeletalModelInstance* instance = nullptr;  // not owned by this stand-in
};
