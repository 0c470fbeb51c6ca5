using System.Runtime.CompilerServices;

// The game follows a tween's progress through the tween's own easing (UITweenBase.EasedValue),
// which is no part of the toolkit's public surface.
[assembly: InternalsVisibleTo("Game")]
