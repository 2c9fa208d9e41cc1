/*
 * Computes a page curl by wrapping each rest point around a cone whose apex lies below the picture
 * and whose angle closes with time. Points are always derived from rest, so a frame depends on the
 * time alone.
 */
#include "cocos2dx/effects/CCActionPageTurn3D.h"

#include <algorithm>
#include <cmath>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/effects/GridEffectSupport.h"
#include "cocos2dx/node/CCGrid.h"

namespace cocos2d {

CCPageTurn3D* CCPageTurn3D::create(float duration, const CCSize& gridSize) {
  return createWithDuration<CCPageTurn3D>(duration, gridSize);
}

CCObject* CCPageTurn3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCPageTurn3D> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  return copy.object();
}

void CCPageTurn3D::update(float time) {
  CCGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  // Stays 0 for the first quarter, holding the apex at -100; at time 1 it is 0.75 and the apex is
  // at -381.25.
  const float late = std::max(time - 0.25f, 0.0f);
  const float apexY = -100 - late * late * 500;
  // Falls from pi / 2, where x and y come out at their rest values, to 0.
  const float theta = kEffectHalfPi - sqrtf(time) * kEffectHalfPi;
  const float sinTheta = sinf(theta);
  const float cosTheta = cosf(theta);

  const CCSize size = grid->getGridSize();
  for (int i = 0; i <= size.width; ++i) {
    for (int j = 0; j <= size.height; ++j) {
      const CCPoint position(static_cast<float>(i), static_cast<float>(j));
      ccVertex3F p = grid->originalVertex(position);
      const float R = sqrtf(p.x * p.x + (p.y - apexY) * (p.y - apexY));
      const float r = R * sinTheta;
      if (sinTheta == 0.0f) {
        // The fully turned page: the limit of the cone as it closes, instead
        // of dividing by zero.
        p.x = 0;
        p.y = R + apexY;
        p.z = 0.5f;
      } else {
        const float alpha = asinf(p.x / R);
        const float beta = alpha / sinTheta;
        const float cosBeta = cosf(beta);
        // Beyond pi the point would wrap past the cone's far side, so x is held at 0.
        p.x = static_cast<double>(beta) <= M_PI ? r * sinf(beta) : 0.0f;
        p.y = R + apexY - r * (1 - cosBeta) * sinTheta;
        p.z = r * (1 - cosBeta) * cosTheta / 7;
        if (p.z < 0.5f) p.z = 0.5f;
      }
      grid->setVertex(position, p);
    }
  }
}

}  // namespace cocos2d
