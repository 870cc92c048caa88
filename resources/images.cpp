/*
 * Maps picture numbers and icon sizes to Qt resource paths, and registers the embedded resource
 * collection once per process. Callers run brenvo_init_resources before loading a path from either
 * lookup; both lookups return nullptr for unknown keys.
 */
#include "resources/images.h"

#include <QtCore/QtGlobal>

#include <mutex>

// Outside any namespace: the name is the generated registration function's suffix.
static void initBrenvoImages() { Q_INIT_RESOURCE(brenvo_images); }

void brenvo_init_resources() {
  // std::call_once means repeated or concurrent calls register the resources only on the first
  // call.
  static std::once_flag once;
  std::call_once(once, initBrenvoImages);
}

const char* brenvo_image_path(int number) {
  switch (number) {
    case 500:
      return ":/images/500.png";
    case 501:
      return ":/images/501.png";
    case 502:
      return ":/images/502.png";
    case 503:
      return ":/images/503.png";
    // 504 is the program icon: it gives the same 256-pixel file that brenvo_icon_path returns for
    // size 256.
    case 504:
      return ":/images/504-256.png";
    case 505:
      return ":/images/505.png";
    case 506:
      return ":/images/506.png";
    case 507:
      return ":/images/507.png";
    case 508:
      return ":/images/508.png";
    case 509:
      return ":/images/509.png";
    case 510:
      return ":/images/510.png";
    case 511:
      return ":/images/511.png";
    case 512:
      return ":/images/512.png";
    case 513:
      return ":/images/513.png";
    case 514:
      return ":/images/514.png";
    case 515:
      return ":/images/515.png";
    case 516:
      return ":/images/516.png";
    case 517:
      return ":/images/517.png";
    case 518:
      return ":/images/518.png";
    case 519:
      return ":/images/519.png";
    case 520:
      return ":/images/520.png";
    case 521:
      return ":/images/521.png";
    case 522:
      return ":/images/522.png";
    case 523:
      return ":/images/523.png";
    case 524:
      return ":/images/524.png";
    // Any number outside 500 to 524 gives nullptr, so callers can tell an unknown number from a
    // real picture.
    default:
      return nullptr;
  }
}

// Only the four drawn sizes have files; for example, size 24 gives nullptr rather than the nearest
// size.
const char* brenvo_icon_path(int size) {
  switch (size) {
    case 16:
      return ":/images/504-16.png";
    case 32:
      return ":/images/504-32.png";
    case 48:
      return ":/images/504-48.png";
    case 256:
      return ":/images/504-256.png";
    default:
      return nullptr;
  }
}
