// Preloaded into a display test (LD_PRELOAD), this library shows GDK the monitors a test asks
// for on a virtual X server that has one output: it answers GDK's questions to the RandR
// extension (the monitor list, and the outputs the monitors name) from an environment variable
// read at each call, so a test may plug a monitor in or out while it runs. Unset, every call goes
// straight through.
//   QUENLOW_MONITORS   monitors separated by ';', each "x,y,width,height" with ",primary" after
//                      the one that is primary, e.g. "0,0,1920,1080,primary;1920,0,1920,1080"
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Looked up by the tests to tell whether the shim is loaded.
int quenlow_monitor_shim_loaded = 1;

#define REAL(name) \
  static __typeof__(name)* real_##name; \
  if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

enum { MaxMonitors = 8 };
// The outputs the shim makes up, one per monitor: far above the ids of the server's own.
static const RROutput FirstOutput = 0x3f000000;

struct Monitor {
  int x, y, width, height, primary;
};

static int Monitors(struct Monitor* Out) {
  const char* Text = getenv("QUENLOW_MONITORS");
  if (!Text || !*Text) return -1;
  int N = 0;
  for (const char* P = Text; *P && N < MaxMonitors;) {
    struct Monitor M = {0, 0, 0, 0, 0};
    int Used = 0;
    if (sscanf(P, "%d,%d,%d,%d%n", &M.x, &M.y, &M.width, &M.height, &Used) != 4) break;
    P += Used;
    if (strncmp(P, ",primary", 8) == 0) {
      M.primary = 1;
      P += 8;
    }
    if (M.width > 0 && M.height > 0) Out[N++] = M;
    if (*P != ';') break;
    ++P;
  }
  return N;
}

static int IsOurs(RROutput Output, int Count) { return Output >= FirstOutput && Output < FirstOutput + (RROutput)Count; }

XRRMonitorInfo* XRRGetMonitors(Display* Dpy, Window Root, Bool GetActive, int* NMonitors) {
  REAL(XRRGetMonitors);
  struct Monitor M[MaxMonitors];
  const int N = Monitors(M);
  if (N < 0) return real_XRRGetMonitors(Dpy, Root, GetActive, NMonitors);
  // One block, as the library's own answer is, so that XRRFreeMonitors frees it.
  XRRMonitorInfo* R = calloc(1, (size_t)N * (sizeof(XRRMonitorInfo) + sizeof(RROutput)) + 1);
  if (!R) return NULL;
  RROutput* Outputs = (RROutput*)(R + N);
  for (int I = 0; I < N; ++I) {
    char Name[32];
    snprintf(Name, sizeof Name, "QUENLOW-%d", I + 1);
    R[I].name = XInternAtom(Dpy, Name, False);
    R[I].primary = M[I].primary;
    R[I].automatic = True;
    R[I].noutput = 1;
    R[I].x = M[I].x;
    R[I].y = M[I].y;
    R[I].width = M[I].width;
    R[I].height = M[I].height;
    // About 96 dots per inch.
    R[I].mwidth = M[I].width * 254 / 960;
    R[I].mheight = M[I].height * 254 / 960;
    Outputs[I] = FirstOutput + (RROutput)I;
    R[I].outputs = &Outputs[I];
  }
  *NMonitors = N;
  return R;
}

XRROutputInfo* XRRGetOutputInfo(Display* Dpy, XRRScreenResources* Resources, RROutput Output) {
  REAL(XRRGetOutputInfo);
  struct Monitor M[MaxMonitors];
  const int N = Monitors(M);
  if (N < 0 || !IsOurs(Output, N)) return real_XRRGetOutputInfo(Dpy, Resources, Output);
  const int I = (int)(Output - FirstOutput);
  XRROutputInfo* R = calloc(1, sizeof(XRROutputInfo) + 32);
  if (!R) return NULL;
  R->name = (char*)(R + 1);
  R->nameLen = snprintf(R->name, 32, "QUENLOW-%d", I + 1);
  R->mm_width = (unsigned long)(M[I].width * 254 / 960);
  R->mm_height = (unsigned long)(M[I].height * 254 / 960);
  R->connection = RR_Connected;
  R->crtc = None;  // no mode to read a refresh rate from
  return R;
}

// The outputs made up have no properties (GDK reads their EDID): none, rather than an error of the
// server about an output it does not know.
int XRRGetOutputProperty(Display* Dpy, RROutput Output, Atom Property, long Offset, long Length, Bool Delete, Bool Pending,
                         Atom ReqType, Atom* ActualType, int* ActualFormat, unsigned long* NItems, unsigned long* BytesAfter,
                         unsigned char** Prop) {
  REAL(XRRGetOutputProperty);
  struct Monitor M[MaxMonitors];
  const int N = Monitors(M);
  if (N < 0 || !IsOurs(Output, N))
    return real_XRRGetOutputProperty(Dpy, Output, Property, Offset, Length, Delete, Pending, ReqType, ActualType, ActualFormat,
                                     NItems, BytesAfter, Prop);
  *ActualType = None;
  *ActualFormat = 0;
  *NItems = 0;
  *BytesAfter = 0;
  *Prop = NULL;
  return Success;
}

RROutput XRRGetOutputPrimary(Display* Dpy, Window Root) {
  REAL(XRRGetOutputPrimary);
  struct Monitor M[MaxMonitors];
  const int N = Monitors(M);
  if (N < 0) return real_XRRGetOutputPrimary(Dpy, Root);
  for (int I = 0; I < N; ++I)
    if (M[I].primary) return FirstOutput + (RROutput)I;
  return None;
}
