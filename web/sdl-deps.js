// SDL's own JavaScript (audio) calls these runtime helpers, which the link keeps only when
// something asks for them.
mergeInto(LibraryManager.library, {
  zel_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  zel_sdl_runtime: function () {},
});
