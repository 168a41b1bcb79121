#include "engine/render/Window.h"

#include "engine/input/Input.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Screen.h"

#include <SDL_image.h>
#include <malloc.h>

namespace engine {
namespace {

/// A picture that is drawn this many times too large and then reduced has smooth edges and loses no thin lines.
constexpr int kSupersampling = 2;
/// Without that, glyphs stay sharp between pixels if they are kept somewhat larger than they are shown.
constexpr float kGlyphSurplus = 1.3f;
constexpr float kShareOfDesktop = 0.9f;
/// Bytes of the largest memory block that comes from the heap rather than a map of its own.
constexpr int kLargestHeapBlock = 1 << 20;

/// Keeps SDL's video running.
struct Video {
    Video()
    {
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // A software renderer's picture goes straight to the window, rather than through a texture of OpenGL.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        CheckSdl(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0, "Opening the display");
    }
    ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;
};

/// The largest rectangle of the screen's shape in the middle of an area.
SDL_Rect Letterbox(int width, int height)
{
    const Vec2 ratio = Vec2(width, height) / Screen::kSize;
    const glm::ivec2 size = glm::max(glm::round(Screen::kSize * std::min(ratio.x, ratio.y)), 1.0f);
    return {(width - size.x) / 2, (height - size.y) / 2, size.x, size.y};
}

SDL_Window* OpenWindow(const std::string& title)
{
    SDL_Rect desktop{0, 0, Screen::kWidth, Screen::kHeight};
    SDL_GetDisplayUsableBounds(0, &desktop);
    const SDL_Rect size = Letterbox(desktop.w, ToInt(static_cast<float>(desktop.h) * kShareOfDesktop));
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    CheckSdl(window != nullptr, "Opening the window");
    SDL_SetWindowMinimumSize(window, Screen::kWidth / 4, Screen::kHeight / 4);
    return window;
}

/// Whether the renderer draws with OpenGL that runs on the processor, as Mesa does on a machine without a graphics
/// card.
bool DrawsWithSoftwareOpenGl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !std::string_view(info.name).starts_with("opengl"))
        return false;
    constexpr unsigned kRendererName = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kRendererName) : nullptr;
    if (!name)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(name));
    return std::ranges::any_of(
        std::array{"llvmpipe", "softpipe", "Software Rasterizer"},
        [&](std::string_view software) { return text.find(software) != std::string_view::npos; });
}

/// The renderer that SDL chooses, unless it would run OpenGL on the processor: SDL's own software renderer draws the
/// same for a fraction of the work. A renderer named in SDL's settings is taken as it is.
SDL_Renderer* OpenRenderer(SDL_Window* window)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer || SDL_GetHint(SDL_HINT_RENDER_DRIVER) || !DrawsWithSoftwareOpenGl(renderer))
        return renderer;
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
}

SurfacePtr ScreenSizedSurface(Uint32 format)
{
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, Screen::kWidth, Screen::kHeight, 32, format));
    CheckSdl(surface != nullptr, "Making a picture");
    return surface;
}

/// After these, what the window shows may have to be drawn again whole.
bool LosesPicture(Uint8 event)
{
    return event == SDL_WINDOWEVENT_EXPOSED || event == SDL_WINDOWEVENT_SHOWN || event == SDL_WINDOWEVENT_RESTORED ||
           event == SDL_WINDOWEVENT_SIZE_CHANGED || event == SDL_WINDOWEVENT_RESIZED;
}

void FeedKey(SDL_Keycode key)
{
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        Input::PressKey(Key::Enter);
    else if (key == SDLK_ESCAPE)
        Input::PressKey(Key::Escape);
    else if (key == SDLK_BACKSPACE)
        Input::PressKey(Key::Backspace);
}

} // namespace

struct Window::Impl {
    std::optional<Video> video;
    SdlPtr<SDL_Window, SDL_DestroyWindow> window;
    SurfacePtr picture;
    SdlPtr<SDL_Renderer, SDL_DestroyRenderer> renderer;
    std::optional<Rasterizer> rasterizer;
    DrawList list;
    /// Kept for its memory: it is gathered anew for every list.
    std::optional<DrawOrder> order;
    bool minimized = false;
    /// The touch screen's own id of the finger that holds each of our finger ids.
    std::vector<std::optional<SDL_FingerID>> fingers;

    glm::ivec2 OutputSize() const
    {
        glm::ivec2 size(0);
        SDL_GetRendererOutputSize(renderer.get(), &size.x, &size.y);
        return size;
    }

    SDL_Rect OutputArea() const
    {
        const glm::ivec2 size = OutputSize();
        return Letterbox(size.x, size.y);
    }

    bool Supersamples(const SDL_Rect& area) const { return area.h < Screen::kHeight && !rasterizer->IsSoftware(); }

    /// Shapes reach past the picture into the bars beside it, which are cleared for every frame.
    bool DrawsStraightToTheWindow(const SDL_Rect& area) const
    {
        return window && rasterizer->IsSoftware() && glm::ivec2(area.w, area.h) == OutputSize();
    }

    void Build(float density, Painting painting = Painting::Keeping)
    {
        if (order)
            order->Gather();
        else
            order.emplace();
        order->Paint(list, density, painting);
        // An atlas that can grow grows until the glyphs fit; a full one is cleared once.
        while (list.Glyphs().Overflowed()) {
            const bool grows = list.Glyphs().CanGrow();
            list.Glyphs().Clear();
            order->Paint(list, density, painting);
            if (!grows)
                break;
        }
    }

    Vec2 WindowSize() const
    {
        glm::ivec2 size;
        SDL_GetWindowSize(window.get(), &size.x, &size.y);
        return size;
    }

    Vec2 ToScreen(Vec2 windowPoint) const
    {
        const glm::ivec2 size = WindowSize();
        const SDL_Rect area = Letterbox(size.x, size.y);
        return Screen::FlipY((windowPoint - Vec2(area.x, area.y)) / Vec2(area.w, area.h) * Screen::kSize);
    }

    void FeedFinger(const SDL_TouchFingerEvent& event)
    {
        const bool lands = event.type == SDL_FINGERDOWN;
        if (lands && std::ranges::all_of(fingers, [](const auto& slot) { return slot.has_value(); }))
            fingers.emplace_back();
        const auto slot = std::ranges::find(fingers, lands ? std::nullopt : std::optional(event.fingerId));
        if (slot == fingers.end())
            return;
        const int id = static_cast<int>(slot - fingers.begin());
        const Vec2 position = ToScreen(Vec2(event.x, event.y) * WindowSize());
        if (lands) {
            *slot = event.fingerId;
            Input::Press(position, id);
        } else if (event.type == SDL_FINGERUP) {
            slot->reset();
            Input::Release(position, id);
        } else {
            Input::Move(position, id);
        }
    }

    void FeedInput(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                const auto feed = event.type == SDL_MOUSEBUTTONDOWN ? Input::Press : Input::Release;
                feed(ToScreen({event.button.x, event.button.y}), 0);
            }
            break;
        case SDL_MOUSEMOTION: Input::Move(ToScreen({event.motion.x, event.motion.y})); break;
        case SDL_MOUSEWHEEL:
            Input::Wheel(ToScreen({event.wheel.mouseX, event.wheel.mouseY}), event.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            if (SDL_GetTouchDeviceType(event.tfinger.touchId) == SDL_TOUCH_DEVICE_DIRECT)
                FeedFinger(event.tfinger);
            break;
        case SDL_TEXTINPUT: Input::Type(event.text.text); break;
        case SDL_KEYDOWN: FeedKey(event.key.keysym.sym); break;
        default: break;
        }
    }
};

Window::Window(const std::string& title, Kind kind) : mImpl(std::make_unique<Impl>())
{
    // Decoded pages are large and come and go. Mapped one by one, they hand their memory back when they go, where the
    // heap would keep it as holes.
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    if (kind == Kind::Desktop) {
        mImpl->video.emplace();
        mImpl->window.reset(OpenWindow(title));
        mImpl->renderer.reset(OpenRenderer(mImpl->window.get()));
    } else {
        mImpl->picture = ScreenSizedSurface(SDL_PIXELFORMAT_RGB888);
        mImpl->renderer.reset(SDL_CreateSoftwareRenderer(mImpl->picture.get()));
    }
    CheckSdl(mImpl->renderer != nullptr, "Starting the renderer");
    mImpl->rasterizer.emplace(*mImpl->renderer);
}

Window::~Window() = default;

void Window::PumpEvents()
{
    if (!mImpl->window)
        return;
    for (SDL_Event event; SDL_PollEvent(&event) != 0;) {
        if (event.type == SDL_QUIT) {
            onCloseRequested.Raise();
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            onFocusChanged.Raise(true);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            Input::CancelTouches();
            onFocusChanged.Raise(false);
        } else if (event.type == SDL_WINDOWEVENT && LosesPicture(event.window.event)) {
            mImpl->rasterizer->ForgetDrawn();
        } else {
            mImpl->FeedInput(event);
        }
    }
    const bool minimized = (SDL_GetWindowFlags(mImpl->window.get()) & SDL_WINDOW_MINIMIZED) != 0;
    if (std::exchange(mImpl->minimized, minimized) != minimized)
        onMinimized.Raise(minimized);
}

const DrawList& Window::BuildDrawList()
{
    return BuildDrawList(Painting::Keeping);
}

const DrawList& Window::BuildDrawList(Painting painting)
{
    const SDL_Rect area = mImpl->OutputArea();
    const float scale = static_cast<float>(area.h) / Screen::kSize.y;
    mImpl->Build(scale * (mImpl->Supersamples(area) ? kSupersampling : kGlyphSurplus), painting);
    return mImpl->list;
}

void Window::Present()
{
    if (mImpl->minimized)
        return;
    SDL_Renderer* renderer = mImpl->renderer.get();
    const SDL_Rect area = mImpl->OutputArea();
    // The picture covers its area whole, so only bars beside it need clearing.
    if (mImpl->window && glm::ivec2(area.w, area.h) != mImpl->OutputSize()) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (mImpl->Supersamples(area)) {
        auto& large = mImpl->rasterizer->DrawOffscreen(mImpl->list, area.w * kSupersampling, area.h * kSupersampling);
        SDL_RenderCopy(renderer, &large, nullptr, &area);
    } else if (mImpl->DrawsStraightToTheWindow(area)) {
        // The software renderer draws into the window's own picture, which keeps what it was last shown.
        const SDL_Surface* picture = SDL_GetWindowSurface(mImpl->window.get());
        CheckSdl(picture != nullptr, "Drawing into the window");
        if (!mImpl->rasterizer->DrawChanges(mImpl->list, area, picture->format->format))
            return;
    } else {
        mImpl->rasterizer->Draw(mImpl->list, area);
    }
    SDL_RenderPresent(renderer);
}

void Window::SaveScreenshot(const std::filesystem::path& file)
{
    mImpl->Build(kSupersampling);
    const SurfacePtr large = mImpl->rasterizer->DrawToSurface(mImpl->list, Screen::kWidth * kSupersampling,
                                                              Screen::kHeight * kSupersampling);
    SurfacePtr picture = ScreenSizedSurface(large->format->format);
    SDL_SoftStretchLinear(large.get(), nullptr, picture.get(), nullptr);
    picture.reset(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_RGB24, 0));
    CheckSdl(picture && IMG_SavePNG(picture.get(), file.c_str()) == 0, "Writing " + file.string());
}

} // namespace engine
