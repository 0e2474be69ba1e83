// Bounce: input 0 drops toward y = 0 in three bounces of falling height, uncovering input 1; a shadow
// band lies on input 1 just above its edge and fades out at the very end.
const float kBounces = 3.0;
const float kShadowDepth = 0.075;
const float kShadowOpacity = 0.6;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    // Where the +y edge of input 0 is now.
    float edge = abs(cos(kBounces * PI * p)) * (1.0 - sin(p * PI / 2.0));
    if (uv.y < edge) {
        fragColor = texture(iChannel[0], vec2(uv.x, uv.y + 1.0 - edge));
        return;
    }
    float above = uv.y - edge;
    float shadow = above < kShadowDepth ? kShadowOpacity * (1.0 - above / kShadowDepth) : 0.0;
    shadow *= 1.0 - smoothstep(0.95, 1.0, p);
    // Black at opacity `shadow` over input 1.
    vec4 to = texture(iChannel[1], uv);
    fragColor = vec4(to.rgb * (1.0 - shadow), to.a + (1.0 - to.a) * shadow);
}
