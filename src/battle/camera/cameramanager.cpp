// The camera: jobs, easing, the player's takeover, shake, the view's fit and zoom limits,
// and the level's post effects.
#include "battle/camera/cameramanager.h"

#include <algorithm>
#include <cmath>

#include "battle/control/steuerungliste.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "objects/base/battlelinks.h"
#include "objects/base/objekt.h"
#include "objects/base/steuerung.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "posteffects/cameraeffects.h"
#include "world/battleworld/welt.h"
#include "world/level/levelinfo.h"
#include "world/setting/ebenenhintergrund.h"
#include "world/setting/settingobjekt.h"

using platform::Vector2;

// A null context falls back to the engine's shared one; globals may stay null, and every use of
// them below checks first.
CameraManager::CameraManager(APIContext* context, MyGlobals* globals)
    : m_context(context ? context : APIContext::Get()), m_globals(globals) {}

CameraManager::~CameraManager() {
  if (m_effects) m_effects->StopLevelEffects();
}

// Zeroing the manual timer lets the jobs take the view on the next update, since Steer follows a
// job only once that timer is at or below zero.
void CameraManager::AddJob(const CameraJob& job, bool takeOverNow) {
  m_jobs.push_back(job);
  if (takeOverNow) m_manualTimer = 0.0;
}

// Walking from the back means an erase never shifts an index still to be visited; every job for
// the object goes, not just the first.
void CameraManager::RemoveJobsFor(uint32_t objectId) {
  for (size_t i = m_jobs.size(); i-- > 0;)
    if (m_jobs[i].GetObjectId() == objectId) m_jobs.erase(m_jobs.begin() + ptrdiff_t(i));
}

void CameraManager::ClearJobs() { m_jobs.clear(); }

// Both come out 0 without a graphics device; callers read a size of 0 or less as "no screen" and
// leave the view alone.
void CameraManager::ScreenSize(double& width, double& height) const {
  const APIGraphics* graphics = m_context->graphics;
  width = graphics ? graphics->GetScreenWidth() : 0.0;
  height = graphics ? graphics->GetScreenHeight() : 0.0;
}

Steuerung* CameraManager::ActiveControl() const {
  const SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  return controls ? controls->GetActive() : nullptr;
}

// The height is kept and the width follows it, then the width is capped and the height recomputed:
// height 600 at aspect 16/9 gives width 1066.7, and bounds 800 wide give width 800, height 450. A
// non-positive or non-finite aspect leaves r as it is.
void CameraManager::FitView(ViewRect& r, const ViewRect& bounds, double aspect) {
  if (!(aspect > 0.0) || !std::isfinite(aspect)) return;
  r.width = float(r.height * aspect);
  if (r.width > bounds.width) r.width = bounds.width;
  r.height = float(r.width / aspect);
  // Taller than the world: the water stays at the screen's foot and the sky takes the rest.
  if (r.height > bounds.height) r.y = bounds.y + bounds.height - r.height;
  // Whole edges, all taken before either shift.
  const int32_t left = platform::TruncToInt(r.x), top = platform::TruncToInt(r.y);
  const int32_t right = platform::TruncToInt(r.x + r.width), bottom = platform::TruncToInt(r.y + r.height);
  const int32_t bLeft = platform::TruncToInt(bounds.x), bTop = platform::TruncToInt(bounds.y);
  const int32_t bRight = platform::TruncToInt(bounds.x + bounds.width);
  const int32_t bBottom = platform::TruncToInt(bounds.y + bounds.height);
  // Shifts by whole units back inside the bounds: bounds 0..4000 and r.x 3500 with width 1000 give
  // right 4500, so r.x becomes 3000.
  if (right > bRight) r.x += float(bRight - right);
  if (left < bLeft) r.x += float(bLeft - left);
  // When the view is taller than the world its y was already set to sit on the world's foot, so no
  // vertical shift follows.
  if (r.height > bounds.height) return;
  if (bottom > bBottom) r.y += float(bBottom - bottom);
  if (top < bTop) r.y += float(bTop - top);
}

void CameraManager::ClampZoom(ViewRect& r) const {
  double width = 0.0, height = 0.0;
  ScreenSize(width, height);
  // A zoom limit of 0 would make a view of no or endless size.
  if (!(m_largestZoom > 0.0f) || !(m_smallestZoom > 0.0f)) return;
  // Each side is held between the size at the largest and at the smallest zoom: a 1024-wide screen
  // with limits 2 and 0.5 keeps the width within 512..2048.
  r.width = float(std::min(std::max(double(r.width), width / m_largestZoom), width / m_smallestZoom));
  r.height = float(std::min(std::max(double(r.height), height / m_largestZoom), height / m_smallestZoom));
}

void CameraManager::ShowAround(const Vector2& point, double zoom) {
  double width = 0.0, height = 0.0;
  ScreenSize(width, height);
  if (width <= 0.0 || height <= 0.0 || !(zoom > 0.0)) return;
  ViewRect view{0.0f, 0.0f, float(width / zoom), float(height / zoom)};
  ClampZoom(view);
  view.x = point.x - view.width / 2.0f;
  view.y = point.y - view.height / 2.0f;
  FitView(view, m_bounds, width / height);
  // View and target are set together, so the camera jumps there instead of easing.
  m_view = m_target = view;
}

void CameraManager::GetViewTransformOf(const ViewRect& view, Vector2& offset, Vector2& scale) const {
  double width = 0.0, height = 0.0;
  ScreenSize(width, height);
  // Screen = world * scale + offset: a view at x 100, 512 wide on a 1024 screen gives scale 2 and
  // offset -200.
  scale = Vector2(float(width / view.width), float(height / view.height));
  offset = Vector2(-view.x * scale.x, -view.y * scale.y);
  // At the screen's own scale the world is drawn from whole pixels: pictures drawn 1:1 then
  // cover whole pixels, sharp and at the cheapest sampling. Only the drawing snaps; the view
  // itself keeps its place.
  if (scale.x == 1.0f && scale.y == 1.0f)
    offset = Vector2(std::floor(offset.x + 0.5f), std::floor(offset.y + 0.5f));
}

// Only computes: the target's size centred on the point and fitted, with no change to the camera's
// state.
ViewRect CameraManager::TargetViewAround(const Vector2& point) const {
  ViewRect view = m_target;
  view.x = point.x - view.width / 2.0f;
  view.y = point.y - view.height / 2.0f;
  double width = 0.0, height = 0.0;
  ScreenSize(width, height);
  if (width > 0.0 && height > 0.0) FitView(view, m_bounds, width / height);
  return view;
}

void CameraManager::GetViewTransform(Vector2& offset, Vector2& scale, Vector2& centre) const {
  GetViewTransformOf(m_view, offset, scale);
  // The view's centre as a fraction of the bounds, 0.5 when it sits in the middle of the world.
  centre = Vector2(float((m_view.x + m_view.width / 2.0 - m_bounds.x) / m_bounds.width),
                   float((m_view.y + m_view.height / 2.0 - m_bounds.y) / m_bounds.height));
}

// The inverse of GetViewTransformOf; without a screen it answers the view's top-left corner.
Vector2 CameraManager::ScreenToWorld(int32_t x, int32_t y) const {
  double width = 0.0, height = 0.0;
  ScreenSize(width, height);
  if (width <= 0.0 || height <= 0.0) return Vector2(m_view.x, m_view.y);
  return Vector2(float(x / width * m_view.width + m_view.x), float(y / height * m_view.height + m_view.y));
}

// Only the target is centred here; the shaking itself happens in Steer while m_shakeTime stays
// above 0.
void CameraManager::Shake(const Vector2& point, double strength, double seconds) {
  m_target.x = point.x - m_target.width / 2.0f;
  m_target.y = point.y - m_target.height / 2.0f;
  m_shakeStrength = strength;
  m_shakeTime = seconds;
}

void CameraManager::Update(double step, bool overGui) {
  // The flag tells a job whether it is the newest one; since it is checked against the current
  // size, once the newest is erased the one before it is told so in the same pass.
  for (size_t i = m_jobs.size(); i-- > 0;)
    if (m_jobs[i].Update(step, i + 1 == m_jobs.size())) m_jobs.erase(m_jobs.begin() + ptrdiff_t(i));

  // A default input state stands in when there is no input manager, so the code below never needs
  // a null check.
  static const InputState kNoInput;
  const InputState* state = m_context->input ? m_context->input->GetInputState() : nullptr;
  const InputState& mouse = state ? *state : kNoInput;
  double width = 0.0, height = 0.0;
  ScreenSize(width, height);
  // Without a screen there is no aspect and no point under the mouse: the view stays.
  if (width <= 0.0 || height <= 0.0) return;
  // The cursor's world point is handed on even while the camera is disabled.
  if (m_enabled) Steer(step, overGui, mouse, width, height);
  if (TurnLinks* turn = m_globals ? m_globals->GetTurnLinks() : nullptr)
    turn->SetCursorPoint(ScreenToWorld(mouse.mouseX, mouse.mouseY));
}

void CameraManager::Steer(double step, bool overGui, const InputState& mouse, double width, double height) {
  // Screen pixels per world unit, used to turn the edge scroll's pixel speed into world units.
  const double scaleX = width / m_view.width, scaleY = height / m_view.height;

  if (Steuerung* control = ActiveControl()) {
    // Mouse movement in pixels becomes world units through the view-to-screen ratio; the target is
    // set to the view so nothing eases back after the drag.
    if (control->IsDown(Aktion::kCameraDrag, Steuerung::kRaw)) {
      m_manualTimer = m_manualHold;
      m_view.x -= float(mouse.mouseDX / width * m_view.width);
      m_view.y -= float(mouse.mouseDY / height * m_view.height);
      m_target = m_view;
    }
    if (control->IsDown(Aktion::kCameraJobs, Steuerung::kPrimary)) {
      // The press is consumed so that it takes effect once, handing the view back to the jobs at
      // once.
      control->Consume(Aktion::kCameraJobs, Steuerung::kPrimary);
      m_manualTimer = 0.0;
    }
  }

  // A pointer that left the window rests on the edge it crossed; that is no wish to scroll.
  const bool outside = m_context->input && m_context->input->IsCursorOutside();
  if (!overGui && !outside) {
    const double m = m_edgeMargin, s = m_edgeScrollSpeed;
    const double x = mouse.mouseX, y = mouse.mouseY;
    bool scrolled = false;
    // The speed grows with how deep the pointer is in the margin: margin 20, x 5, step 0.1, speed
    // 800 and scale 1 move the target 15 * 0.1 / 20 * 800 = 60 units left.
    if (x <= m) {
      m_target.x -= float((m - x) * step / m * s / scaleX);
      scrolled = true;
    }
    if (y <= m) {
      m_target.y -= float((m - y) * step / m * s / scaleY);
      scrolled = true;
    }
    if (x >= width - m) {
      m_target.x += float((x - (width - m)) * step / m * s / scaleX);
      scrolled = true;
    }
    if (y >= height - m) {
      m_target.y += float((y - (height - m)) * step / m * s / scaleY);
      scrolled = true;
    }
    if (scrolled) {
      m_manualTimer = m_manualHold;
      m_followRate = m_defaultFollowRate;
    }
  }

  // Whether what the newest job follows moved since the last update.
  bool jobMoved = false;
  if (!m_jobs.empty()) {
    const CameraJob& job = m_jobs.back();
    const Vector2 p = job.GetPosition();
    // A job counts as moved when it is a different job or its point shifted more than
    // kStillDistance on either axis.
    jobMoved = job.GetJobId() != m_lastJobId || std::abs(p.x - m_lastJobPosition.x) > kStillDistance ||
               std::abs(p.y - m_lastJobPosition.y) > kStillDistance;
    m_lastJobId = job.GetJobId();
    m_lastJobPosition = p;
  }
  // The kept object is found again by its id on each update and is null once it is gone.
  Objekt* kept = m_keepInView && m_globals ? m_globals->FindObject(*m_keepInView) : nullptr;

  if (m_shakeTime > 0.0) {
    // The view itself shakes, so it eases back to the target once the shake is over.
    const double dx = 2.0 * platform::Rand() / 32767.0 - 1.0;
    const double dy = 2.0 * platform::Rand() / 32767.0 - 1.0;
    m_view.x += float(dx * m_shakeStrength);
    m_view.y += float(dy * m_shakeStrength);
    m_shakeTime -= step;
  } else if (kept) {
    const Vector2 p = *kept->GetPosition();
    m_target.x = p.x - m_target.width / 2.0f;
    m_target.y = p.y - m_target.height / 2.0f;
    m_followRate = m_defaultFollowRate;
  } else if (m_manualTimer <= 0.0 && !m_jobs.empty()) {
    const CameraJob& job = m_jobs.back();
    const Vector2 p = job.GetPosition();
    m_target.x = p.x - m_target.width / 2.0f;
    m_target.y = p.y - m_target.height / 2.0f;
    if (job.GetFollowRate() > 0.0) m_followRate = job.GetFollowRate();
  }

  const double aspect = width / height;
  FitView(m_target, m_bounds, aspect);
  // The clamp lets one long step land on the target rather than overshoot: step 0.02 at rate 5
  // moves the view a tenth of the gap.
  const double t = std::clamp(step * m_followRate, 0.0, 1.0);
  m_view.x += float((m_target.x - m_view.x) * t);
  m_view.y += float((m_target.y - m_view.y) * t);
  m_view.width += float((m_target.width - m_view.width) * t);
  m_view.height += float((m_target.height - m_view.height) * t);
  // Fitted again so the blended rectangle stays inside the bounds and keeps the screen's aspect.
  FitView(m_view, m_bounds, aspect);
  // The player's look around lasts while what the jobs follow stands still: choosing a
  // weapon or aiming does not take the view back, a walk, a flight or a new job does.
  if (jobMoved || m_jobs.empty()) m_manualTimer -= step;

  UpdateFocalPlane();
}

void CameraManager::UpdateFocalPlane() {
  if (!m_hasDof || !m_effects) return;
  double width = 0.0, height = 0.0;
  ScreenSize(width, height);
  const double range = m_zoomRange[1] - m_zoomRange[0];
  // A range of no width gives no focal value: the focus stays where it was.
  if (range == 0.0 || width <= 0.0 || height <= 0.0) return;
  // The larger of the two scales is the zoom; u is its place in the range: range 0.5..2 and zoom
  // 1.25 give u 0.5, the focal plane halfway between the two blur values.
  const double zoom = std::max(width / m_view.width, height / m_view.height);
  double u = (zoom - m_zoomRange[0]) / range;
  if (m_clampFocal) u = std::clamp(u, 0.0, 1.0);
  m_effects->SetFocalPlane(float(m_focal[0] + (m_focal[1] - m_focal[0]) * u));
}

void CameraManager::OnMouseWheel(const InputState* state) {
  if (!m_enabled || !state) return;
  double width = 0.0, height = 0.0;
  ScreenSize(width, height);
  if (width <= 0.0 || height <= 0.0) return;
  m_manualTimer = m_manualHold;
  m_target = m_view;
  const double fx = state->mouseX / width, fy = state->mouseY / height;
  const double worldX = fx * m_target.width + m_target.x, worldY = fy * m_target.height + m_target.y;
  // A wheel of 0 counts as zooming in; the world point under the pointer is worked out first so it
  // stays under the pointer after the resize.
  if (state->wheel >= 0) {
    m_target.width = float(m_target.width / kWheelStep);
    m_target.height = float(m_target.height / kWheelStep);
  } else {
    m_target.width = float(m_target.width * kWheelStep);
    m_target.height = float(m_target.height * kWheelStep);
  }
  ClampZoom(m_target);
  m_target.x = float(worldX - fx * m_target.width);
  m_target.y = float(worldY - fy * m_target.height);
  // The zoom is applied to the view at once, without easing.
  m_view = m_target;
}

void CameraManager::SetupForLevel(const LevelInfo& level) {
  // The level's zoom.x is the largest zoom and zoom.y the smallest; without a world, m_world keeps
  // whatever it held before.
  m_largestZoom = level.zoom.x;
  m_smallestZoom = level.zoom.y;
  const Welt* world = m_globals ? m_globals->GetWelt() : nullptr;
  if (world) {
    const Rect r = world->GetWorldRect();
    m_world = ViewRect{float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
  }
  m_bounds = m_world;
  // The camera starts showing the whole world; only the target is clamped at the end, so the first
  // updates ease in from there.
  m_view = m_target = m_bounds;

  if (m_effects) m_effects->StopLevelEffects();
  // The depth-of-field values are reset to their defaults before the backdrop, if any, sets them;
  // without effects m_hasDof stays false.
  m_hasDof = false;
  m_focal[0] = m_focal[1] = 0.0;
  m_zoomRange[0] = m_zoomRange[1] = -1.0;
  m_clampFocal = true;

  if (m_effects)
    for (const SettingPostEffect& entry : level.GetPostEffects()) m_effects->StartLevelEffect(entry);

  if (const EbenenHintergrund* backdrop = world ? world->GetBackdrop() : nullptr) {
    if (m_effects && backdrop->UsesScatter())
      m_effects->StartScatter(backdrop->GetScatterName(), backdrop->GetSunPosition());
    m_hasDof = m_effects && m_effects->StartDepthOfField(backdrop->GetDofEffect());
    m_focal[0] = backdrop->GetBlurRange()[0];
    m_focal[1] = backdrop->GetBlurRange()[1];
    m_zoomRange[0] = backdrop->GetZoomRange()[0];
    // A negative upper end in the backdrop means the level's largest zoom.
    m_zoomRange[1] = backdrop->GetZoomRange()[1] < 0.0 ? m_largestZoom : backdrop->GetZoomRange()[1];
    m_clampFocal = backdrop->ClampsBlur();
  }
  // Without a backdrop, or with a negative lower end, the focal range runs from the smallest to
  // the largest zoom.
  if (m_zoomRange[0] < 0.0) {
    m_zoomRange[0] = m_smallestZoom;
    m_zoomRange[1] = m_largestZoom;
  }
  ClampZoom(m_target);
}
