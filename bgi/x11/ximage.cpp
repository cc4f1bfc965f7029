// SPDX-License-Identifier: MIT
// Presenting through an XImage of the window's own visual, for the visuals
// SDL's window surface cannot take (8-bit TrueColor, say): colours are the
// nearest levels of each channel. Through a shared-memory image where the
// server offers one (MIT-SHM): the server reads the picture in place instead
// of taking it over the socket. The picture is scaled to the client area
// first, sharp, as for SDL's surface.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "present_scale.h"
#include "sdl/platform.h"
#include "x11.h"
// After x11.h, whose SDL headers bring Xlib's types.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace bgi::x11 {
namespace {

bool direct_colour(const Visual* visual) {
  return visual->c_class == TrueColor || visual->c_class == DirectColor;
}

// One channel of a TrueColor pixel: where it sits and how many bits it has.
struct Channel {
  int shift = 0;
  int bits = 0;
  explicit Channel(unsigned long mask) {
    if (mask == 0) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  // The nearest level to an 8-bit value.
  unsigned long place(uint32_t value) const {
    const uint32_t top = (1u << bits) - 1;
    return static_cast<unsigned long>((value * top + 127) / 255) << shift;
  }
};

class XImagePresenter {
 public:
  bool open(SDL_Window* window, int width, int height, std::string& error) {
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (!window_info(window, info) || !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
      error = "the window's X11 details are not available";
      return false;
    }
    if (!direct_colour(attributes.visual)) {
      error = "the X screen offers no TrueColor visual, which the window needs";
      return false;
    }
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    picture_ = {width, height};
    red_ = Channel(attributes.visual->red_mask);
    green_ = Channel(attributes.visual->green_mask);
    blue_ = Channel(attributes.visual->blue_mask);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    if (make_image({std::max(width, attributes.width), std::max(height, attributes.height)})) return true;
    error = "no image of the window's visual could be made";
    return false;
  }

  void show(const uint32_t* rgb, ShownSize shown) {
    // The server must have read the last shared put before the conversion
    // writes the segment again; a refresh later it long has, so this costs
    // one round trip instead of a wait for the whole put.
    if (shared_) XSync(display_, False);
    if (shown.width > 0 && shown.height > 0 && shown != ShownSize{image_->width, image_->height}) {
      drop_image();
      if (!make_image(shown)) return;  // out of memory: the window keeps its last picture
    }
    if (scaler_.scales()) {
      scaler_.scale(rgb, scaled_.data(), static_cast<size_t>(image_->width) * sizeof(uint32_t));
      rgb = scaled_.data();
    }
    const bool native_order = image_->byte_order == (host_is_lsb_first() ? LSBFirst : MSBFirst);
    switch (native_order ? image_->bits_per_pixel : 0) {
      case 8: convert<uint8_t>(rgb); break;
      case 16: convert<uint16_t>(rgb); break;
      case 32: convert<uint32_t>(rgb); break;
      default: convert_pixel_by_pixel(rgb); break;
    }
    const auto w = static_cast<unsigned>(image_->width), h = static_cast<unsigned>(image_->height);
    if (shared_)
      XShmPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, w, h, False);
    else
      XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, w, h);
    XFlush(display_);
  }

  bool active() const { return image_ != nullptr; }

 private:
  // The image at the client area's size, and the scaled picture it shows.
  bool make_image(ShownSize size) {
    scaler_.set_sizes(picture_, size);
    scaled_.assign(scaler_.scales() ? static_cast<size_t>(size.width) * size.height : 0, 0);
    if (open_shared(size.width, size.height)) return true;
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), 32, 0);
    if (!image_) return false;
    bytes_.assign(static_cast<size_t>(image_->bytes_per_line) * size.height, 0);
    image_->data = bytes_.data();
    return true;
  }

  // The last put has been read (show's XSync) when this runs.
  void drop_image() {
    if (shared_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      shmdt(segment_.shmaddr);
      shared_ = false;
    }
    image_->data = nullptr;  // bytes_ or the segment, both let go of here
    XDestroyImage(image_);
    image_ = nullptr;
  }

  static bool attach_failed;
  static int note_attach_error(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
  }

  // A remote server may offer the extension and still refuse the attach,
  // which it reports as an X error: caught here, and then the plain image.
  bool open_shared(int width, int height) {
    if (!XShmQueryExtension(display_)) return false;
    XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment_,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    void* memory = segment_.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(segment_.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
      if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
      XDestroyImage(image);
      return false;
    }
    segment_.shmaddr = image->data = static_cast<char*>(memory);
    segment_.readOnly = False;
    XSync(display_, False);
    attach_failed = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(note_attach_error);
    const bool attached = XShmAttach(display_, &segment_) && (XSync(display_, False), !attach_failed);
    XSetErrorHandler(previous);
    shmctl(segment_.shmid, IPC_RMID, nullptr);  // freed once both sides let go
    if (!attached) {
      shmdt(memory);
      image->data = nullptr;
      XDestroyImage(image);
      return false;
    }
    image_ = image;
    shared_ = true;
    return true;
  }

  static bool host_is_lsb_first() {
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
  }

  unsigned long to_pixel(uint32_t rgb) const {
    return red_.place(rgb >> 16 & 0xff) | green_.place(rgb >> 8 & 0xff) | blue_.place(rgb & 0xff);
  }

  // The picture is mostly runs of one colour: each run converts once.
  template <class Pixel>
  void convert(const uint32_t* rgb) {
    uint32_t last_rgb = 0;
    Pixel last_pixel = static_cast<Pixel>(to_pixel(0));
    for (int y = 0; y < image_->height; ++y) {
      auto* row = reinterpret_cast<Pixel*>(image_->data + static_cast<size_t>(y) * image_->bytes_per_line);
      const uint32_t* from = rgb + static_cast<size_t>(y) * image_->width;
      for (int x = 0; x < image_->width; ++x) {
        if (from[x] != last_rgb) last_rgb = from[x], last_pixel = static_cast<Pixel>(to_pixel(from[x]));
        row[x] = last_pixel;
      }
    }
  }

  void convert_pixel_by_pixel(const uint32_t* rgb) {
    for (int y = 0; y < image_->height; ++y)
      for (int x = 0; x < image_->width; ++x)
        image_->f.put_pixel(image_, x, y, to_pixel(rgb[static_cast<size_t>(y) * image_->width + x]));
  }

  Display* display_ = nullptr;
  ::Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  ShownSize picture_;
  PresentScaler scaler_;
  std::vector<uint32_t> scaled_;  // the picture at the image's size, when that differs
  XImage* image_ = nullptr;  // its data is bytes_ or the segment; lives as long as the window, or to a resize
  std::vector<char> bytes_;
  XShmSegmentInfo segment_{};
  bool shared_ = false;
  Channel red_{0}, green_{0}, blue_{0};
};

bool XImagePresenter::attach_failed = false;
XImagePresenter presenter;  // window thread only

}  // namespace
}  // namespace bgi::x11

namespace bgi::platform {

bool open_own_presenter(SDL_Window* window, int width, int height, std::string& error) {
  return x11::presenter.open(window, width, height, error);
}
bool own_presenter_active() { return x11::presenter.active(); }
void own_present(const uint32_t* rgb, int shown_width, int shown_height) {
  x11::presenter.show(rgb, {shown_width, shown_height});
}

}  // namespace bgi::platform
