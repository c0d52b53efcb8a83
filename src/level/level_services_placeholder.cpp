/*
 * Links level objects to the container that groups them: the container owns its links, each member
 * points back at its link through groupLink, and a link multiplies the container's matrix by the
 * member's on first request and keeps the product until invalidated.
 */
#include "level/level_services_placeholder.h"

#include <algorithm>

#include "foundation/basic_draw.h"
#include "world/location.h"

const Mat34& GroupMemberLink::GetWorldMatrix() {
    if (!matrixValid) {
        // A missing container or member counts as identity, so a link with only a member gives
        // that member's local matrix.
        const Mat34* parent = container ? container->GetLocalMatrix() : &identityMatrix;
        const Mat34* own = member ? member->GetLocalMatrix() : &identityMatrix;
        Mat34Multiply(&worldMatrix, *parent, *own);
        matrixValid = 1;
    }
    return worldMatrix;
}

void GroupMemberLink::Invalidate() {
    matrixValid = 0;
    if (member) member->InvalidateMatrix();
}

ObjectContainer::~ObjectContainer() {
    for (GroupMemberLink* link : memberLinks) {
        if (link->member) link->member->groupLink = nullptr;
        delete link;
    }
}

void ObjectContainer::SetScale(const Vec3& newScale) {
    scale = newScale;
    OnScaleChanged(0);
}

bool ObjectContainer::AddMember(LevelObject* object) {
    for (GroupMemberLink* link : memberLinks)
        if (link->member == object) return false;
    auto* link = new GroupMemberLink;
    link->member = object;
    link->container = this;
    object->groupLink = link;
    memberLinks.push_back(link);
    return true;
}

bool ObjectContainer::RemoveMember(GroupMemberLink* link) {
    auto at = std::find(memberLinks.begin(), memberLinks.end(), link);
    if (!link || at == memberLinks.end()) return false;
    // The member may point at another link by now, and that one must stay.
    if (link->member && link->member->groupLink == link) link->member->groupLink = nullptr;
    memberLinks.erase(at);
    delete link;
    return true;
}
