/*
 * Builds button appearance from resource pictures: SetUpToolButton fetches one image and reuses it
 * per state, and the two-colour ButtonColors forwards to the three-colour one.
 */
#include "shell/pictures.h"

#include "resources/images.h"

namespace brenvo {

plat::ui::Image ResourcePicture(int number) {
  const char* path = brenvo_image_path(number);
  // An unknown number yields a null path, which becomes an empty path so the image is empty rather
  // than built from null.
  return plat::ui::Image{path != nullptr ? path : "", {}};
}

void SetUpToolButton(plat::ui::SuperButton& button, const char* caption, const char* tip, int picture,
                     bool all_states) {
  button.SetText(caption);
  button.SetToolTip(tip);
  plat::ui::Image image = ResourcePicture(picture);
  button.SetImages(image, all_states ? image : plat::ui::Image{}, all_states ? image : plat::ui::Image{});
  button.SetStyle(1);
}

plat::ui::SuperButton::Colors ButtonColors(plat::ui::Color normal, plat::ui::Color hot) {
  return ButtonColors(normal, hot, normal);
}

plat::ui::SuperButton::Colors ButtonColors(plat::ui::Color normal, plat::ui::Color hot, plat::ui::Color focused) {
  const plat::ui::Color white = plat::ui::Rgb(255, 255, 255);
  return {white, normal, white, hot, white, focused};
}

}  // namespace brenvo
